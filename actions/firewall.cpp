// Windows Firewall exceptions from the settings' rule lines. Firewall
// problems only reach the log: a machine without the firewall service
// installs normally.
#include "actions/firewall.h"

#include <cctype>
#include <cstdlib>

#include "actions/folder_variables.h"
#include "actions/format_text.h"
#include "archive/settings.h"
#include "platform/shell.h"
#include "report/errors.h"
#include "report/install_log.h"
#include "sg_core/file_tests.h"

std::string firewallLines;

namespace {

constexpr int kBadRuleLine = 90;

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
    if (!(protocols & kind[0])) continue;
    int code = plat::firewallOpenPort(port, kind[1], name);
    if (code) logText += FormatText("Failed to open firewall port %d, code %d\r\n", port, code);
    done = code == 0;
  }
  return done;
}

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
    if (next < text.size() && (text[next] == '\r' || text[next] == '\n') && text[next] != text[end]) ++next;
    lines.push_back(text.substr(at, next - at));
    at = next;
  }
  return lines;
}

std::vector<std::string> SplitFirewallLine(const std::string& line) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at <= line.size()) {
    std::size_t end = line.find(';', at);
    if (end == std::string::npos) end = line.size();
    if (end > at) pieces.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return pieces;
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
    const std::string& subject = pieces[0];
    const std::string& name = pieces[1];
    bool done = allDigits(subject) ? openPort(std::atoi(subject.c_str()), std::atoi(pieces[2].c_str()), name)
                                   : allowProgram(subject, name);
    if (done && pieces[3].find('1') == std::string::npos) firewallLines += line;
  }
  plat::firewallDisconnect();
}
