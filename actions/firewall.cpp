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

// Opens the port for each protocol bit; done when the last call succeeded.
// A rule with neither bit opens nothing and is not done.
bool openPort(int port, int protocols, const std::string& name) {
  bool done = false;
  const int kinds[][2] = {{0x1, plat::kFirewallTcp}, {0x2, plat::kFirewallUdp}};
  for (const auto& kind : kinds) {
    // The field is a bit mask: 1 makes the TCP call, 2 the UDP call and 3 both in that order,
    // while higher bits are ignored.
    if (!(protocols & kind[0])) continue;
    int code = plat::firewallOpenPort(port, kind[1], name);
    if (code) logText += FormatText("Failed to open firewall port %d, code %d\r\n", port, code);
    done = code == 0;
  }
  return done;
}

// A port rule: a number outside the port range opens nothing.
bool openPortRule(const std::string& portField, const std::string& protocolField, const std::string& name) {
  // Zero can stand for a refusal because it is no usable port. AddFirewallRules only sends digits
  // here, so what is refused is a number out of range such as "0" or "70000".
  const int port = FirewallPort(portField);
  if (port == 0) {
    logText += FormatText("Failed to open firewall port %s: not a port number from 1 to 65535\r\n", portField.c_str());
    return false;
  }
  return openPort(port, FirewallNumber(protocolField), name);
}

// The path is a copy, so expanding it leaves the caller's piece alone, and firewallLines receives
// the line with its variables still unexpanded.
bool allowProgram(std::string path, const std::string& name) {
  ExpandFolderVariables(path);
  if (!FileExists(path)) {
    logText += FormatText("Failed to add firewall exception for \"%s\": file does not exist\r\n", path.c_str());
    return false;
  }
  int code = plat::firewallAddProgram(path, name);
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
  // A failed connection leaves firewallLines as it was and needs no disconnect.
  if (int code = plat::firewallConnect()) {
    logText += FormatText("Failed to connect to the firewall service: code %d\r\n", code);
    return;
  }
  for (const std::string& line : SplitFirewallLines(settings.FirewallRules)) {
    std::vector<std::string> pieces = SplitFirewallLine(line);
    // The indexing up to pieces[3] below relies on this count.
    if (pieces.size() != 4) reportCorrupt(kBadRuleLine);
    const std::string& subject = pieces[0];
    const std::string& name = pieces[1];
    // The line goes to the journal before the firewall is touched, so lines whose rule then fails
    // are passed on as well.
    JournalFirewallRule(line);
    bool done = allDigits(subject) ? openPortRule(subject, pieces[2], name) : allowProgram(subject, name);
    // The last piece still carries the line break, so the keep field is searched for a "1" instead
    // of being compared with it.
    if (done && pieces[3].find('1') == std::string::npos) firewallLines += line;
  }
  plat::firewallDisconnect();
}
