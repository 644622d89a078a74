// The text of Uninstall.DAT, written and read by the same rules.
#include "uninstall/uninstall_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sg_core/checked_index.h"

namespace {

// Turns the uninstall record into text and back. The writer puts the entries first, without a
// header, then [Strings], and adds each of the other three sections only when it has content. The
// reader splits the text into lines; a header line switches the section, and the section decides
// how the lines after it are read. Both directions share these headers and the separator, so
// changing one makes files already on disk read differently.
const char kStringsHeader[] = "[Strings]";
const char kAutoCloseHeader[] = "[AutoClose]";
const char kAssociationsHeader[] = "[Associations]";
const char kFirewallHeader[] = "[Firewall]";
const char kAssociationSeparator[] = "~!~";

bool isTrailingSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

void trimEnd(std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && isTrailingSpace(text[end - 1])) --end;
  text.resize(end);
}

// An empty text counts as blank too.
bool isBlank(const std::string& text) {
  for (char c : text)
    if (!isTrailingSpace(c)) return false;
  return true;
}

void appendSection(std::string& out, const char* header) {
  out += "\r\n\r\n";
  out += header;
  out += "\r\n";
}

// One line of the file with its break, as the text holds it; a CR LF or
// LF CR pair is one break. `line` gets the text without the break, `raw`
// the whole line including it.
struct Line {
  std::string text;
  std::string raw;
};

// Two different break characters in a row are one break, two equal ones are two: "a\r\n\r\nb"
// gives "a", "" and "b", while "\n\n" gives two empty lines. A last line without a break is still
// returned, and the `raw` parts joined together give back the whole text.
std::vector<Line> splitLines(const std::string& text) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    std::size_t next = end;
    if (next < text.size()) {
      char first = text[next++];
      if (next < text.size() && (text[next] == '\r' || text[next] == '\n') && text[next] != first) ++next;
    }
    lines.push_back({text.substr(at, end - at), text.substr(at, next - at)});
    at = next;
  }
  return lines;
}

enum class Section { Entries, Strings, AutoClose, Associations, Firewall };

// Leaves `*section` untouched when the line is no header; the parser relies on this, since it
// passes in its current section. The match is exact, so callers trim the line's end first.
bool sectionHeader(const std::string& line, Section* section) {
  if (line == kStringsHeader)
    *section = Section::Strings;
  else if (line == kAutoCloseHeader)
    *section = Section::AutoClose;
  else if (line == kAssociationsHeader)
    *section = Section::Associations;
  else if (line == kFirewallHeader)
    *section = Section::Firewall;
  else
    return false;
  return true;
}

// The integer from the first digit or sign of the text; out-of-range or
// absent numbers give 0 (which the caller ignores).
int stringNumber(const std::string& text) {
  std::size_t at = text.find_first_of("0123456789+-");
  if (at == std::string::npos) return 0;
  std::size_t i = at;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so the value never passes 1000009 before the loop gives up.
    if (value > 100000) return 0;  // far outside the accepted range; stops overflow
  }
  return negative ? 0 : static_cast<int>(value);
}

void readAutoClose(const std::string& line, UninstallContent& out) {
  AutoCloseEntry entry;
  entry.Flags = kAutoCloseBeforeUninstall;
  std::size_t tab = line.find('\t');
  entry.WindowClass = line.substr(0, tab);
  if (tab != std::string::npos) {
    std::size_t end = line.find('\t', tab + 1);
    entry.WindowTitle = line.substr(tab + 1, end == std::string::npos ? std::string::npos : end - tab - 1);
  }
  // A copy, as the other appends of these entries: one growth routine for the type.
  out.autoClose.push_back(entry);
}

void readAssociation(const std::string& line, UninstallContent& out) {
  AssociationEntry entry;
  if (parseAssociationLine(line, &entry)) out.associations.push_back(entry);
}

}  // namespace

bool parseAssociationLine(const std::string& line, AssociationEntry* out) {
  std::size_t first = line.find(kAssociationSeparator);
  if (first == std::string::npos) return false;
  std::size_t second = line.find(kAssociationSeparator, first + 3);
  if (second == std::string::npos) return false;
  // The verb first takes all the rest, including a fourth field. With
  // ".abc~!~abcfile~!~open~!~ETe", `first` is 4 and `second` 14, so the verb starts as
  // "open~!~ETe" and is cut below into "open" and "ETe".
  AssociationEntry entry{line.substr(0, first), line.substr(first + 3, second - first - 3), line.substr(second + 3),
                         false, std::string()};
  std::size_t third = entry.verb.find(kAssociationSeparator);
  if (third != std::string::npos) {
    entry.tracked = true;
    // Copied before the resize, which cuts these letters off the verb.
    entry.created = entry.verb.substr(third + 3);
    entry.verb.resize(third);
  }
  // `*out` is written only for a complete line, so a failed parse leaves the caller's entry as it
  // was.
  if (isBlank(entry.extensionKey) || isBlank(entry.typeKey) || isBlank(entry.verb)) return false;
  *out = entry;
  return true;
}

std::string associationLine(const AssociationEntry& entry) {
  std::string line = entry.extensionKey + kAssociationSeparator + entry.typeKey + kAssociationSeparator + entry.verb;
  // Written even when `created` is empty: the bare separator is what makes the reader set
  // `tracked` again.
  if (entry.tracked) line += kAssociationSeparator + entry.created;
  return line + "\r\n";
}

std::string uninstallDataText(const UninstallDataInput& input) {
  std::string out = input.entries;
  out += "\r\n\r\n";
  out += kStringsHeader;
  out += "\r\n";
  char number[16];
  // Each number gets its "~" line even without a text, for example "~10" followed by an empty
  // line.
  for (int n : kUninstallStringNumbers) {
    std::snprintf(number, sizeof number, "~%d\r\n", n);
    out += number;
    if (const std::string* text = numberedText(input.strings, n)) out += *text;
    out += "\r\n";
  }
  if (!input.autoClose.empty()) {
    appendSection(out, kAutoCloseHeader);
    for (const AutoCloseEntry& entry : input.autoClose) {
      out += entry.WindowClass;
      out += '\t';
      out += entry.WindowTitle;
      out += "\r\n";
    }
  }
  if (!input.associationLines.empty()) {
    appendSection(out, kAssociationsHeader);
    out += input.associationLines;
  }
  if (!input.firewallLines.empty()) {
    appendSection(out, kFirewallHeader);
    out += input.firewallLines;
  }
  return out;
}

UninstallContent parseUninstallData(const std::string& text) {
  UninstallContent out;
  std::vector<Line> lines = splitLines(text);
  // The entries have no header of their own, so reading starts in their section.
  Section section = Section::Entries;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = itemAt(lines, i).text;
    trimEnd(line);
    if (sectionHeader(line, &section)) continue;
    switch (section) {
      case Section::Entries:
        if (line.empty()) break;
        // The first character tells the kind: "~" a folder, "!" a class key, anything else a file.
        // The mark is not part of the stored name.
        if (line[0] == '~')
          out.folders.push_back(line.substr(1));
        else if (line[0] == '!')
          out.classKeys.push_back(line.substr(1));
        else
          out.files.push_back(line);
        break;
      case Section::Strings: {
        if (line.empty() || line[0] != '~') break;
        int n = stringNumber(line);
        // The text runs up to the next "~" line or section header.
        std::string value;
        Section ignored;
        // Looks one line ahead and takes it only if it belongs to the text; the line that ends the
        // text is left for the outer loop, which must see it as a new number or header. Raw lines
        // are joined so that breaks inside a text survive.
        while (i + 1 < lines.size()) {
          std::string next = itemAt(lines, i + 1).text;
          if (!next.empty() && next[0] == '~') break;
          trimEnd(next);
          if (sectionHeader(next, &ignored)) break;
          value += itemAt(lines, ++i).raw;
        }
        // Removes the break that ends the text and the blank lines before the next header, along
        // with any blanks at the text's own end.
        trimEnd(value);
        // A text whose number is unusable has been consumed by now and is just dropped. A number
        // written without a text is stored as an empty string, so numberedText then finds it
        // instead of returning null.
        if (n >= 1 && n <= 1000) setNumberedText(out.strings, n, std::move(value));
        break;
      }
      case Section::AutoClose:
        if (!line.empty()) readAutoClose(line, out);
        break;
      case Section::Associations:
        // Blank lines need no test here, because parseAssociationLine rejects them.
        readAssociation(line, out);
        break;
      case Section::Firewall:
        if (!line.empty()) out.firewallLines.push_back(line);
        break;
    }
  }
  return out;
}

// The pointer leads into the list itself and holds only until the list is changed.
const std::string* numberedText(const NumberedTexts& texts, int n) {
  for (const auto& entry : texts)
    if (entry.first == n) return &entry.second;
  return nullptr;
}

// A replaced text keeps its place in the list; only a new number is added at the end.
void setNumberedText(NumberedTexts& texts, int n, std::string text) {
  for (auto& entry : texts) {
    if (entry.first == n) {
      entry.second = std::move(text);
      return;
    }
  }
  texts.emplace_back(n, std::move(text));
}
