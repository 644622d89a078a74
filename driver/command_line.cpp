// Atoms and switches of the command line. Pure text handling: the parser
// fills an options record and reports a bad atom instead of ending the
// process, so that every rule can be checked on its own.
#include "driver/command_line.h"

#include <cstring>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool startsWithNoCase(const std::string& text, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (upper(text[i]) != upper(prefix[i])) return false;
  }
  return true;
}

bool equalsNoCase(const std::string& text, const char* other) {
  return text.size() == std::strlen(other) && startsWithNoCase(text, other);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The quotes of /d and /n are optional: both go when both are there.
void stripQuotes(std::string& value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
}

// /r and the batch additions: the opening quote went with the prefix; a
// back-quote stands for a double quote, and in batches "~~" separates
// commands.
void unquoteCommand(std::string& value, bool batch) {
  if (!value.empty() && value.back() == '"') value.pop_back();
  for (char& c : value) {
    if (c == '`') c = '"';
  }
  if (batch) replaceAll(value, "~~", "\r\n");
}

enum class Test { Equals, Prefix };
enum class Effect { Automatic, QuotedValue, Uninstall, Program, Batch };

struct Switch {
  const char* text;  // compared ignoring ASCII letter case
  Test test;
  Effect effect;
  std::string CommandLineOptions::*target;
};

// Tried in order; the first match wins. "U" alone is a prefix, so any switch
// beginning with U asks for an uninstallation.
const Switch kSwitches[] = {
    {"A", Test::Equals, Effect::Automatic, nullptr},
    {"D:", Test::Prefix, Effect::QuotedValue, &CommandLineOptions::installDir},
    {"N:", Test::Prefix, Effect::QuotedValue, &CommandLineOptions::productName},
    {"U", Test::Prefix, Effect::Uninstall, &CommandLineOptions::uninstallName},
    {"R:\"", Test::Prefix, Effect::Program, &CommandLineOptions::runOnExit},
    {"B1:\"", Test::Prefix, Effect::Batch, &CommandLineOptions::batchAddition1},
    {"B2:\"", Test::Prefix, Effect::Batch, &CommandLineOptions::batchAddition2},
    {"B3:\"", Test::Prefix, Effect::Batch, &CommandLineOptions::batchAddition3},
};

const Switch* findSwitch(const std::string& text) {
  for (const Switch& s : kSwitches) {
    bool match = s.test == Test::Equals ? equalsNoCase(text, s.text) : startsWithNoCase(text, s.text);
    if (match) return &s;
  }
  return nullptr;
}

void apply(const Switch& s, std::string value, CommandLineOptions& options) {
  switch (s.effect) {
    case Effect::Automatic:
      options.automaticMode = true;
      return;
    case Effect::QuotedValue:
      stripQuotes(value);
      break;
    case Effect::Uninstall:
      options.uninstallRequested = true;
      // Only "U:" carries a name; "/Uninstall" just asks.
      if (value.empty() || value[0] != ':') return;
      value.erase(0, 1);
      stripQuotes(value);
      break;
    case Effect::Program:
      unquoteCommand(value, false);
      break;
    case Effect::Batch:
      unquoteCommand(value, true);
      break;
  }
  options.*s.target = value;
}

// Atoms examined per command line; the rest is ignored.
constexpr int kMaxAtoms = 19;

// Launchers often quote a whole switch ("/u:Product Name") where the switch
// expects its value quoted (/u:"Product Name"). Such an atom - one quoted
// section that begins with "/" or "-" and holds a value after a colon - is
// read as that switch with its value quoted, so both forms mean the same.
std::string unquotedSwitch(const std::string& atom) {
  if (atom.size() < 3 || atom.front() != '"' || atom.back() != '"' || (atom[1] != '/' && atom[1] != '-'))
    return atom;
  const std::string inner = atom.substr(1, atom.size() - 2);
  const std::size_t colon = inner.find(':');
  if (colon == std::string::npos) return atom;
  return inner.substr(0, colon + 1) + '"' + inner.substr(colon + 1) + '"';
}

}  // namespace

std::size_t QuotedSection(const std::string& text, std::size_t at, std::string& content) {
  std::size_t i = at + 1, n = text.size();
  while (i < n) {
    if (text[i] == '"') {
      if (i + 1 < n && text[i + 1] == '"') {
        content += '"';
        i += 2;
        continue;
      }
      return i + 1;  // past the closing quote
    }
    content += text[i++];
  }
  return n;
}

std::string nextAtom(std::string& remaining) {
  std::size_t i = 0, n = remaining.size();
  while (i < n && isBlank(remaining[i])) ++i;
  std::string atom;
  while (i < n) {
    char c = remaining[i];
    if (c == '"') {
      atom += '"';
      i = QuotedSection(remaining, i, atom);
      atom += '"';
      continue;
    }
    ++i;
    if (isBlank(c)) break;
    atom += c;
  }
  remaining.erase(0, i);
  return atom;
}

std::string CommandLineTail(const std::string& commandLine) {
  std::string rest = commandLine;
  nextAtom(rest);
  return rest;
}

ParseOutcome parseAtoms(std::string remaining, CommandLineOptions& options) {
  ParseOutcome outcome;
  for (int count = 0; count < kMaxAtoms && !remaining.empty(); ++count) {
    std::string atom = nextAtom(remaining);
    if (atom.empty()) break;
    atom = unquotedSwitch(atom);
    if (atom[0] != '/' && atom[0] != '-') {
      outcome.ok = false;
      outcome.message = "Unexpected command line parameter:\n" + atom;
      return outcome;
    }
    std::string text = atom.substr(1);
    if (text.empty()) continue;  // a lone "/" or "-" does nothing
    const Switch* s = findSwitch(text);
    if (s == nullptr) {
      outcome.ok = false;
      outcome.message = "Illegal command line atom:\n" + text;
      return outcome;
    }
    apply(*s, text.substr(std::strlen(s->text)), options);
  }
  return outcome;
}

RequestedModes requestedModes(std::string remaining) {
  RequestedModes modes;
  for (int count = 0; count < kMaxAtoms && !remaining.empty(); ++count) {
    std::string atom = nextAtom(remaining);
    if (atom.empty()) break;
    atom = unquotedSwitch(atom);
    if (atom[0] != '/' && atom[0] != '-') continue;
    const Switch* s = findSwitch(atom.substr(1));
    if (s && s->effect == Effect::Automatic) modes.automatic = true;
    if (s && s->effect == Effect::Uninstall) modes.uninstall = true;
  }
  return modes;
}
