// placeholder until the firewall step lands: no firewall is ever reached.
#include "actions/firewall.h"

std::string firewallLines;

// A result other than 0 means failure to the callers, so connecting, closing a port and removing a
// program all count as not done.
int FirewallConnect() { return 2; }
void FirewallDisconnect() {}
int FirewallClosePort(int, int) { return 1; }
int FirewallRemoveProgram(const std::string&) { return 1; }

std::vector<std::string> SplitFirewallLine(const std::string& line) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  // Empty pieces are dropped: "80;;1" gives "80" and "1".
  while (at <= line.size()) {
    std::size_t end = line.find(';', at);
    if (end == std::string::npos) end = line.size();
    if (end > at) pieces.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return pieces;
}
