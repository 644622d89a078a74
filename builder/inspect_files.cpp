/*
 * Appends file records to the caller's string as an aligned text table or as a JSON array.
 * printFileList picks the form, and both take the wording of kind, rule, time and leftover flags
 * from the same helpers, so they agree. Kind, rule and flag names come from the tables of
 * file_kinds.h; a value without a name there is printed as a number, not dropped. Only the JSON
 * form carries the file name and checksum.
 */
#include "builder/inspect_files.h"

#include <cstdio>

#include "builder/file_kinds.h"
#include "builder/inspect_printer.h"

namespace builder {

namespace {

// The destination as a project names it, else the bare kind number.
std::string kindName(const FileRecordFields& f) {
  // Kind 0 stands in two rows, told apart by the data folder bit: with it set the name is "data",
  // otherwise "install". Kind 1 with that bit matches no row and prints as "1".
  for (const KindName& k : kDestinations)
    if (k.kind == f.DestinationKind && (f.FileFlags & kFileInDataFolder) == k.flags) return k.name;
  return std::to_string(f.DestinationKind);
}

std::string ruleName(std::int32_t flags) {
  // The masked bits are one value, not separate flags: 12 is "if-missing", not 4 and 8 together.
  for (const RuleName& r : kRules)
    if (r.bits == (flags & kFileInstallRuleMask)) return r.name;
  return std::to_string(flags & kFileInstallRuleMask);
}

std::string timeText(const FileTimeFields& t) {
  if (!t.hasTime()) return "(none)";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

std::string flagNames(std::int32_t flags, const char* separator) {
  std::string out;
  for (const FileFlagName& n : kFileFlagNames)
    if (flags & n.bit) out += (out.empty() ? "" : separator) + std::string(n.name);
  return out;
}

std::int32_t unknownFlags(std::int32_t flags) {
  // Rule bits count as known because ruleName already reports them.
  std::int32_t known = kFileInstallRuleMask;
  for (const FileFlagName& n : kFileFlagNames) known |= n.bit;
  return flags & ~known;
}

// People read one line per file, with the rarer fields below it when set.
void printTable(const std::vector<ListedFile>& files, std::string& out) {
  char line[160];
  std::snprintf(line, sizeof line, "  %10s  %-19s  %-21s  %-12s  %-20s  %s\n", "Size", "Time", "Kind", "Rule",
                "Flags", "Target");
  if (!files.empty()) out += line;
  for (const ListedFile& file : files) {
    const FileRecordFields& f = file.fields;
    std::string flags = flagNames(f.FileFlags, ",");
    if (const std::int32_t unknown = unknownFlags(f.FileFlags)) flags += (flags.empty() ? "" : ",") + hex32(static_cast<std::uint32_t>(unknown));
    // Four flag names and an unknown word take 69 characters, making a usual row 143 of the 160;
    // longer flag names need a larger buffer, or snprintf cuts the row.
    std::snprintf(line, sizeof line, "  %10lld  %-19s  %-21s  %-12s  %-20s  ", static_cast<long long>(file.size),
                  timeText(f.FileTime).c_str(), kindName(f).c_str(), ruleName(f.FileFlags).c_str(),
                  flags.empty() ? "-" : flags.c_str());
    // The target has no length limit, so it is added outside the buffer.
    out += line + shown(file.target) + "\n";
    std::string more;
    const auto add = [&more](const char* name, const std::string& value) {
      if (!value.empty()) more += std::string(more.empty() ? "" : ", ") + name + " " + quoted(value, false);
    };
    if (f.FileAttributes != kKeepFileAttributes) add("attributes", std::to_string(f.FileAttributes));
    add("text", f.FileText);
    add("folder", f.DestinationFolder);
    add("icon", f.ShortcutIcon);
    add("arguments", f.ShortcutArguments);
    add("working folder", f.ShortcutWorkingFolder);
    // 14 spaces put this line under the Time column (2 + 10 + 2).
    if (!more.empty()) out += std::string(14, ' ') + more + "\n";
  }
}

}  // namespace

void printFileList(const std::vector<ListedFile>& files, bool json, std::string& out) {
  if (!json) {
    printTable(files, out);
    return;
  }
  // The closing bracket is written by the destructor, so the array is complete only on return; no
  // files give "[]".
  InspectPrinter p(json, out, true);
  for (const ListedFile& file : files) {
    const FileRecordFields& f = file.fields;
    p.beginObject("", "");
    p.text("Target", file.target);
    p.text("FileName", f.FileName);
    p.number("Size", file.size);
    p.text("Time", timeText(f.FileTime));
    p.text("Kind", kindName(f));
    p.text("Rule", ruleName(f.FileFlags));
    std::vector<const char*> flags;
    for (const FileFlagName& n : kFileFlagNames)
      if (f.FileFlags & n.bit) flags.push_back(n.name);
    p.beginArray("Flags", flags.size());
    for (const char* name : flags) p.text("", name);
    p.endArray();
    if (const std::int32_t unknown = unknownFlags(f.FileFlags)) p.word("UnknownFlags", static_cast<std::uint32_t>(unknown));
    p.number("Attributes", f.FileAttributes);
    p.word("Checksum", f.FileChecksum);
    p.text("FileText", f.FileText);
    p.text("ShortcutIcon", f.ShortcutIcon);
    p.text("ShortcutArguments", f.ShortcutArguments);
    p.text("DestinationFolder", f.DestinationFolder);
    p.text("ShortcutWorkingFolder", f.ShortcutWorkingFolder);
    p.endObject();
  }
}

}  // namespace builder
