// The fake machine's firewall: open ports and allowed programs in lists,
// every call recorded.
#include <algorithm>

#include "platform/fake/state.h"
#include "platform/shell.h"

namespace fake {

// Keeps the firewall in the shared fake state, which firewall() hands out and the plat calls read
// and change. A successful firewallConnect must come first: until then, and again after
// firewallDisconnect, the program and port calls return kFirewallNotConnected. A change passes the
// connection check and the argument check, is noted, may then fail by injection, and touches the
// lists last. The two queries leave no note in the call list.
Firewall& firewall() { return detail::state().firewall; }

}  // namespace fake

namespace plat {

using namespace fake::detail;

namespace {

int injectedResult(const char* operation, const std::string& subject) {
  // Zero means nothing was injected, so callers go on when the code is 0 and return it otherwise.
  return static_cast<int>(injectedCode(operation, subject));
}

void note(const std::string& call) { state().firewall.calls.push_back(call); }

bool portOpen(int port, int protocol) {
  const auto& ports = state().firewall.openPorts;
  // Port and protocol must both match: an entry {80, 6} does not make port 80 open for protocol
  // 17.
  return std::find(ports.begin(), ports.end(), std::make_pair(port, protocol)) != ports.end();
}

bool programAllowed(const std::string& path) {
  for (const std::string& p : state().firewall.programs)
    if (lower(p) == lower(path)) return true;
  return false;
}

}  // namespace

int firewallConnect() {
  note("connect");
  // Dropped before the checks, so a failed reconnect also ends an earlier connection.
  state().firewall.connected = false;
  if (!state().firewall.available) return kFirewallNoManager;
  if (int code = injectedResult("firewallConnect", "")) return code;
  state().firewall.connected = true;
  return kFirewallOk;
}

void firewallDisconnect() {
  note("disconnect");
  state().firewall.connected = false;
}

int firewallIsProgramAllowed(const std::string& path, bool* allowed) {
  *allowed = false;
  if (!state().firewall.connected) return kFirewallNotConnected;
  if (path.empty()) return kFirewallMissingArgument;
  if (int code = injectedResult("firewallIsProgramAllowed", path)) return code;
  *allowed = programAllowed(path);
  return kFirewallOk;
}

int firewallAddProgram(const std::string& path, const std::string& name) {
  if (!state().firewall.connected) return kFirewallNotConnected;
  if (path.empty() || name.empty()) return kFirewallMissingArgument;
  // Noted ahead of the injected failure, so a failed attempt still shows in the calls, while one
  // refused by the checks above does not.
  note("addProgram " + path + " " + name);
  if (int code = injectedResult("firewallAddProgram", path)) return code;
  // Adding a path twice, even in other letter case, keeps one entry and still succeeds.
  if (!programAllowed(path)) state().firewall.programs.push_back(path);
  return kFirewallOk;
}

int firewallRemoveProgram(const std::string& path) {
  if (!state().firewall.connected) return kFirewallNotConnected;
  if (path.empty()) return kFirewallMissingArgument;
  note("removeProgram " + path);
  if (int code = injectedResult("firewallRemoveProgram", path)) return code;
  auto& programs = state().firewall.programs;
  for (auto it = programs.begin(); it != programs.end(); ++it)
    if (lower(*it) == lower(path)) {
      // The erase invalidates the iterator, so the loop has to end here. A path that is not listed
      // falls through to success.
      programs.erase(it);
      break;
    }
  return kFirewallOk;
}

int firewallIsPortOpen(int port, int protocol, bool* open) {
  *open = false;
  if (!state().firewall.connected) return kFirewallNotConnected;
  // The injection subject is the port number without its protocol.
  if (int code = injectedResult("firewallIsPortOpen", std::to_string(port))) return code;
  *open = portOpen(port, protocol);
  return kFirewallOk;
}

int firewallOpenPort(int port, int protocol, const std::string& name) {
  if (!state().firewall.connected) return kFirewallNotConnected;
  if (name.empty()) return kFirewallMissingArgument;
  note("openPort " + std::to_string(port) + " " + std::to_string(protocol) + " " + name);
  if (int code = injectedResult("firewallOpenPort", std::to_string(port))) return code;
  if (!portOpen(port, protocol)) state().firewall.openPorts.push_back({port, protocol});
  return kFirewallOk;
}

int firewallClosePort(int port, int protocol) {
  if (!state().firewall.connected) return kFirewallNotConnected;
  note("closePort " + std::to_string(port) + " " + std::to_string(protocol));
  if (int code = injectedResult("firewallClosePort", std::to_string(port))) return code;
  auto& ports = state().firewall.openPorts;
  // Closing a port that is not open removes nothing and still returns kFirewallOk.
  ports.erase(std::remove(ports.begin(), ports.end(), std::make_pair(port, protocol)), ports.end());
  return kFirewallOk;
}

}  // namespace plat
