// Windows Firewall exceptions from the settings' rule lines. Firewall
// problems only reach the log: a machine without the firewall service
// installs normally.
#include "actions/firewall.h"

#include <algorithm>
#include <cctype>

#include "actions/folder_variables.h"
#include "actions/format_text.h"
#include "actions/rollback.h"
#include "archive/settings.h"
#include "platform/shell.h"
#include "report/errors.h"
#include "report/install_log.h"
#include "sg_core/file_tests.h"
#include "sg_core/paths.h"

// Entries are whole rule lines with their own line break still attached, so AddFirewallRules
// appends them without adding a separator.
std::string firewallLines;

namespace {

constexpr int kBadRuleLine = 90;
constexpr int kLastPort = 65535;

// Also decides how AddFirewallRules reads a rule: "8080" is taken as a port, while "80a" or "-80"
// is taken as a program path.
bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

constexpr int kBothProtocols = 0x3;

struct ProtocolKind {
  int bit;
  int protocol;
  const char* name;
};
constexpr ProtocolKind kProtocols[] = {{0x1, plat::kFirewallTcp, "TCP"}, {0x2, plat::kFirewallUdp, "UDP"}};

// The rule line as the uninstaller gets it: the line itself when it keeps
// all its protocol bits, else the same four fields with only `bits`.
std::string ruleLine(const std::string& line, const std::vector<std::string>& pieces, int wanted, int bits) {
  if (bits == wanted) return line;
  return pieces[0] + ";" + pieces[1] + ";" + std::to_string(bits) + ";" + pieces[3];
}

std::string withoutBreak(const std::string& line) {
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n')) --end;
  return line.substr(0, end);
}

// What the lines already given to the uninstaller (an earlier
// installation's, continued from its Uninstall.DAT, and this run's so far)
// name as the product's, also when this run finds it open: the protocol
// bits of the port, or for a program (port 0) both bits when it is listed.
int listedFor(int port, const std::string& program) {
  int bits = 0;
  for (const std::string& line : SplitFirewallLines(firewallLines)) {
    std::vector<std::string> pieces = SplitFirewallLine(line);
    if (pieces.size() != 4) continue;
    if (allDigits(pieces[0])) {
      if (port && FirewallPort(pieces[0]) == port) bits |= FirewallNumber(pieces[2]);
    } else if (!port) {
      ExpandFolderVariables(pieces[0]);
      if (EqualsIgnoringCase(pieces[0], program)) bits = kBothProtocols;
    }
  }
  return bits & kBothProtocols;
}

void listForUninstaller(const std::string& line) {
  for (const std::string& listed : SplitFirewallLines(firewallLines))
    if (withoutBreak(listed) == withoutBreak(line)) return;
  firewallLines += line;
}

// Opens the port for each protocol bit that is not open yet. Returns the
// bits that are the product's: opened now, or found open and already
// listed. An opening that was there before the installation is another
// program's or the user's, and the uninstaller must leave it. A lookup
// that fails cannot tell; the opening is tried, and listed when it works.
int openPortRule(const std::string& line, const std::vector<std::string>& pieces) {
  const int port = FirewallPort(pieces[0]);
  if (port == 0) {
    logText += FormatText("Failed to open firewall port %s: not a port number from 1 to 65535\r\n", pieces[0].c_str());
    return 0;
  }
  const int wanted = FirewallNumber(pieces[2]) & kBothProtocols;
  int before = 0;
  for (const ProtocolKind& kind : kProtocols) {
    bool open = false;
    if ((wanted & kind.bit) && plat::firewallIsPortOpen(port, kind.protocol, &open) == 0 && open) before |= kind.bit;
  }
  const int fresh = wanted & ~before;
  // The rollback undoes only what this run opens.
  if (fresh) JournalFirewallRule(ruleLine(line, pieces, wanted, fresh));
  int ours = before & listedFor(port, std::string());
  for (const ProtocolKind& kind : kProtocols) {
    if (fresh & kind.bit) {
      int code = plat::firewallOpenPort(port, kind.protocol, pieces[1]);
      if (code)
        logText += FormatText("Failed to open firewall port %d, code %d\r\n", port, code);
      else
        ours |= kind.bit;
    } else if ((before & ~ours) & kind.bit) {
      logText += FormatText("Firewall port %d (%s) was open before: the uninstaller leaves it\r\n", port, kind.name);
    }
  }
  return ours;
}

// Allows the program unless it is allowed already; true when the exception
// is the product's (see openPortRule).
bool allowProgram(const std::string& line, const std::vector<std::string>& pieces) {
  std::string path = pieces[0];
  ExpandFolderVariables(path);
  if (!FileExists(path)) {
    logText += FormatText("Failed to add firewall exception for \"%s\": file does not exist\r\n", path.c_str());
    return false;
  }
  bool allowed = false;
  if (plat::firewallIsProgramAllowed(path, &allowed) == 0 && allowed) {
    if (listedFor(0, path)) return true;
    logText += FormatText("Firewall exception for \"%s\" was there before: the uninstaller leaves it\r\n", path.c_str());
    return false;
  }
  JournalFirewallRule(line);
  int code = plat::firewallAddProgram(path, pieces[1]);
  if (code) logText += FormatText("Failed to add firewall exception for \"%s\", code %d\r\n", path.c_str(), code);
  return code == 0;
}

}  // namespace

int FirewallConnect() { return plat::firewallConnect(); }
void FirewallDisconnect() { plat::firewallDisconnect(); }
int FirewallClosePort(int port, int protocol) { return plat::firewallClosePort(port, protocol); }
int FirewallRemoveProgram(const std::string& path) { return plat::firewallRemoveProgram(path); }

std::vector<std::string> SplitFirewallLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    std::size_t next = end + 1;
    // Two different break characters in a row are one break, two equal ones are two: "a\r\nb"
    // gives "a\r\n" and "b", but "a\n\nb" gives "a\n", "\n" and "b".
    if (next < text.size() && (text[next] == '\r' || text[next] == '\n') && text[next] != text[end]) ++next;
    lines.push_back(text.substr(at, next - at));
    at = next;
  }
  return lines;
}

std::vector<std::string> SplitFirewallLine(const std::string& line) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  // The test includes the size so that a line ending in ";" runs one last pass that finds nothing;
  // the step past the end then stops the loop. "80;Web;1;0\r\n" gives "80", "Web", "1" and
  // "0\r\n", whereas "80;;1;0" gives only three pieces.
  while (at <= line.size()) {
    std::size_t end = line.find(';', at);
    if (end == std::string::npos) end = line.size();
    if (end > at) pieces.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return pieces;
}

std::int32_t FirewallNumber(const std::string& field) {
  std::size_t at = 0;
  while (at < field.size() && std::isspace(static_cast<unsigned char>(field[at]))) ++at;
  bool negative = false;
  if (at < field.size() && (field[at] == '+' || field[at] == '-')) negative = field[at++] == '-';
  // The magnitude stops growing at 2^31, which covers both ends of int32.
  constexpr std::int64_t kCap = std::int64_t{INT32_MAX} + 1;
  std::int64_t magnitude = 0;
  // Capping at every digit keeps the product far inside 64 bits, however long the field is.
  for (; at < field.size() && std::isdigit(static_cast<unsigned char>(field[at])); ++at)
    magnitude = std::min(kCap, magnitude * 10 + (field[at] - '0'));
  // Only a negative number may use the full 2^31: "-2147483648" stays exact, while "2147483648"
  // becomes 2147483647.
  const std::int64_t value = negative ? -magnitude : std::min(magnitude, std::int64_t{INT32_MAX});
  return static_cast<std::int32_t>(value);
}

int FirewallPort(const std::string& field) {
  // This is stricter than FirewallNumber, which would accept " 80", "+80" and "80x". Because that
  // function caps instead of wrapping, "4294967376" reads as 2147483647 and is refused rather than
  // turning into port 80.
  if (!allDigits(field)) return 0;
  const std::int32_t port = FirewallNumber(field);
  return port >= 1 && port <= kLastPort ? port : 0;
}

void AddFirewallRules() {
  if (settings.FirewallRules.empty()) return;
  if (int code = plat::firewallConnect()) {
    logText += FormatText("Failed to connect to the firewall service: code %d\r\n", code);
    return;
  }
  for (const std::string& line : SplitFirewallLines(settings.FirewallRules)) {
    std::vector<std::string> pieces = SplitFirewallLine(line);
    if (pieces.size() != 4) reportCorrupt(kBadRuleLine);
    std::string listed;
    if (allDigits(pieces[0])) {
      const int wanted = FirewallNumber(pieces[2]) & kBothProtocols;
      if (int ours = openPortRule(line, pieces)) listed = ruleLine(line, pieces, wanted, ours);
    } else if (allowProgram(line, pieces)) {
      listed = line;
    }
    if (!listed.empty() && pieces[3].find('1') == std::string::npos) listForUninstaller(listed);
  }
  plat::firewallDisconnect();
}
