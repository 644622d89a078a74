// Windows Firewall exceptions through the firewall manager objects of
// Windows XP SP2 and later: the current profile's authorised applications
// and globally open ports.
#include "platform/shell.h"
#include "platform/win32/win.h"

#include <objbase.h>
#include <oleauto.h>
#include <netfw.h>

namespace plat {

namespace {

// Reads and changes the firewall's lists of allowed programs and open ports through COM. The
// calling thread must have COM initialised; firewallConnect then stores the current profile in a
// global that the queries and changes use, until firewallDisconnect releases it. Each change first
// asks the matching query whether there is anything to do, so repeating one is harmless. Results
// are kFirewall codes, and the public functions that make COM calls for them run through guarded,
// which turns a C++ exception into a code.
const CLSID kManagerClass = {0x304CE942, 0x6E39, 0x40D8, {0x94, 0x3A, 0xB9, 0x13, 0xC4, 0x0C, 0x9C, 0xD4}};
const IID kManager = {0xF7898AF5, 0xCAC4, 0x4632, {0xA2, 0xEC, 0xDA, 0x06, 0xE5, 0x11, 0x1A, 0xF2}};
const CLSID kApplicationClass = {0xEC9846B3, 0x2762, 0x4A6B, {0xA2, 0x14, 0x6A, 0xCB, 0x60, 0x34, 0x62, 0xD2}};
const IID kApplication = {0xB5E64FFA, 0xC2C5, 0x444E, {0xA3, 0x01, 0xFB, 0x5E, 0x00, 0x01, 0x80, 0x50}};
const CLSID kPortClass = {0x0CA545C6, 0x37AD, 0x4A6C, {0xBF, 0x92, 0x9F, 0x76, 0x10, 0x06, 0x7E, 0xF5}};
const IID kPort = {0xE0483BA0, 0x47FF, 0x4D9C, {0xA6, 0xD6, 0x77, 0x41, 0xD0, 0xB1, 0x95, 0xF7}};

// Holds one COM reference while connected; null means not connected, which the two queries report
// as kFirewallNotConnected. No lock protects it.
INetFwProfile* profile = nullptr;

template <typename T>
void release(T*& p) {
  if (p) p->Release();
  // Cleared through the reference so that a second release of the same pointer does nothing.
  p = nullptr;
}

// A BSTR made from ANSI text, freed at the end of the scope.
struct Bstr {
  BSTR value = nullptr;
  explicit Bstr(const std::string& text) {
    // With length -1 the count includes the terminator: "abc" gives 4. SysAllocStringLen gets 3
    // and adds room for the terminator itself, so the second conversion can write all 4.
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 0) return;
    value = SysAllocStringLen(nullptr, static_cast<UINT>(n - 1));
    if (value) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, value, n);
  }
  // SysFreeString accepts null, so a failed conversion needs no special case.
  ~Bstr() { SysFreeString(value); }
};

NET_FW_IP_PROTOCOL protocolOf(int protocol) { return static_cast<NET_FW_IP_PROTOCOL>(protocol); }

// The lookups. The firewall says an entry is missing by failing Item; any
// failure of it (E_NOTIMPL included) counts as missing, so that what the
// installation then adds is listed for the uninstaller as it always was.
// Taking "cannot tell" as "there before" would leave the product's own
// openings behind for good. Only an entry that exists and is enabled is
// open: a disabled one the installation replaces and lists, so the
// uninstaller closes the port again (the disabled entry goes with it; a
// port left open would be the worse outcome).

int programAllowed(const std::string& path, bool* allowed) {
  *allowed = false;
  if (!profile) return kFirewallNotConnected;
  if (path.empty()) return kFirewallMissingArgument;
  INetFwAuthorizedApplications* apps = nullptr;
  if (FAILED(profile->get_AuthorizedApplications(&apps)) || !apps) return kFirewallNoApplications;
  int result = kFirewallOk;
  Bstr name(path);
  INetFwAuthorizedApplication* app = nullptr;
  // A failed lookup means that the program isn't listed; that is an answer and not an error, so
  // the result stays kFirewallOk with allowed false.
  if (SUCCEEDED(apps->Item(name.value, &app)) && app) {
    VARIANT_BOOL enabled = VARIANT_FALSE;
    if (FAILED(app->get_Enabled(&enabled)))
      result = kFirewallProgramStateUnreadable;
    else
      *allowed = enabled != VARIANT_FALSE;
    release(app);
  }
  release(apps);
  return result;
}

// Works as programAllowed does, for a port and protocol pair: an unlisted port gives kFirewallOk
// with open false.
int portOpen(int port, int protocol, bool* open) {
  *open = false;
  if (!profile) return kFirewallNotConnected;
  INetFwOpenPorts* ports = nullptr;
  if (FAILED(profile->get_GloballyOpenPorts(&ports)) || !ports) return kFirewallNoPorts;
  int result = kFirewallOk;
  INetFwOpenPort* item = nullptr;
  if (SUCCEEDED(ports->Item(port, protocolOf(protocol), &item)) && item) {
    VARIANT_BOOL enabled = VARIANT_FALSE;
    if (FAILED(item->get_Enabled(&enabled)))
      result = kFirewallPortStateUnreadable;
    else
      *open = enabled != VARIANT_FALSE;
    release(item);
  }
  release(ports);
  return result;
}

int connect() {
  // Drops a profile from an earlier connect, whose reference would otherwise be lost when the
  // pointer is overwritten.
  firewallDisconnect();
  INetFwMgr* manager = nullptr;
  if (FAILED(CoCreateInstance(kManagerClass, nullptr, CLSCTX_INPROC_SERVER, kManager,
                              reinterpret_cast<void**>(&manager))) ||
      !manager)
    return kFirewallNoManager;
  INetFwPolicy* policy = nullptr;
  int result = kFirewallOk;
  if (FAILED(manager->get_LocalPolicy(&policy)) || !policy)
    result = kFirewallNoPolicy;
  else if (FAILED(policy->get_CurrentProfile(&profile)) || !profile)
    result = kFirewallNoProfile, profile = nullptr;
  // The profile holds its own reference, so the policy and manager can go; release also takes the
  // null left by a failed step.
  release(policy);
  release(manager);
  return result;
}

int addProgram(const std::string& path, const std::string& name) {
  bool allowed = false;
  // Any nonzero code ends the call, so kFirewallOk has to be 0. Past this line the profile is
  // known to be set.
  if (int code = programAllowed(path, &allowed)) return code;
  if (allowed) return kFirewallOk;
  // Checked after the query, so a program that is already allowed succeeds even without a name.
  if (name.empty()) return kFirewallMissingArgument;
  INetFwAuthorizedApplication* app = nullptr;
  if (FAILED(CoCreateInstance(kApplicationClass, nullptr, CLSCTX_INPROC_SERVER, kApplication,
                              reinterpret_cast<void**>(&app))) ||
      !app)
    return kFirewallNoApplicationObject;
  int result = kFirewallOk;
  Bstr file(path), label(name);
  INetFwAuthorizedApplications* apps = nullptr;
  // The entry must have its file and name before it is added. The chain stops at the first
  // failure, and the code tells which step it was.
  if (FAILED(app->put_ProcessImageFileName(file.value)))
    result = kFirewallProgramNotSet;
  else if (FAILED(app->put_Name(label.value)))
    result = kFirewallNameNotSet;
  else if (FAILED(profile->get_AuthorizedApplications(&apps)) || !apps)
    result = kFirewallNoApplications;
  else if (FAILED(apps->Add(app)))
    result = kFirewallNotAdded;
  release(apps);
  release(app);
  return result;
}

int removeProgram(const std::string& path) {
  bool allowed = false;
  if (int code = programAllowed(path, &allowed)) return code;
  // Nothing to remove counts as success. A listed but disabled entry also reads as not allowed and
  // stays in the list.
  if (!allowed) return kFirewallOk;
  INetFwAuthorizedApplications* apps = nullptr;
  if (FAILED(profile->get_AuthorizedApplications(&apps)) || !apps) return kFirewallNoApplications;
  Bstr file(path);
  int result = FAILED(apps->Remove(file.value)) ? kFirewallNotRemoved : kFirewallOk;
  release(apps);
  return result;
}

// Follows addProgram step by step, with port and protocol identifying the entry; the name is a
// label and is needed just when an entry has to be made.
int openPort(int port, int protocol, const std::string& name) {
  bool open = false;
  if (int code = portOpen(port, protocol, &open)) return code;
  if (open) return kFirewallOk;
  if (name.empty()) return kFirewallMissingArgument;
  INetFwOpenPort* item = nullptr;
  if (FAILED(CoCreateInstance(kPortClass, nullptr, CLSCTX_INPROC_SERVER, kPort, reinterpret_cast<void**>(&item))) ||
      !item)
    return kFirewallNoPortObject;
  int result = kFirewallOk;
  Bstr label(name);
  INetFwOpenPorts* ports = nullptr;
  if (FAILED(item->put_Port(port)))
    result = kFirewallPortNotSet;
  else if (FAILED(item->put_Protocol(protocolOf(protocol))))
    result = kFirewallProtocolNotSet;
  else if (FAILED(item->put_Name(label.value)))
    result = kFirewallNameNotSet;
  else if (FAILED(profile->get_GloballyOpenPorts(&ports)) || !ports)
    result = kFirewallNoPorts;
  else if (FAILED(ports->Add(item)))
    result = kFirewallNotAdded;
  release(ports);
  release(item);
  return result;
}

int closePort(int port, int protocol) {
  bool open = false;
  if (int code = portOpen(port, protocol, &open)) return code;
  // As in removeProgram, a port that isn't open is left alone and reported as success.
  if (!open) return kFirewallOk;
  INetFwOpenPorts* ports = nullptr;
  if (FAILED(profile->get_GloballyOpenPorts(&ports)) || !ports) return kFirewallNoPorts;
  int result = FAILED(ports->Remove(port, protocolOf(protocol))) ? kFirewallNotRemoved : kFirewallOk;
  release(ports);
  return result;
}

// A COM server that throws must not take the installation with it.
template <typename F>
int guarded(F call) {
#if __cpp_exceptions
  // Catching everything keeps a foreign exception from passing through callers that expect a code.
  // In builds without exceptions the call runs directly.
  try {
    return call();
  } catch (...) {
    return kFirewallException;
  }
#else
  return call();
#endif
}

}  // namespace

int firewallConnect() { return guarded([] { return connect(); }); }

// May be called at any time, also twice or without a connection, since release skips null.
void firewallDisconnect() { release(profile); }

int firewallIsProgramAllowed(const std::string& path, bool* allowed) {
  return guarded([&] { return programAllowed(path, allowed); });
}
int firewallAddProgram(const std::string& path, const std::string& name) {
  return guarded([&] { return addProgram(path, name); });
}
int firewallRemoveProgram(const std::string& path) { return guarded([&] { return removeProgram(path); }); }
int firewallIsPortOpen(int port, int protocol, bool* open) {
  return guarded([&] { return portOpen(port, protocol, open); });
}
int firewallOpenPort(int port, int protocol, const std::string& name) {
  return guarded([&] { return openPort(port, protocol, name); });
}
int firewallClosePort(int port, int protocol) { return guarded([&] { return closePort(port, protocol); }); }

}  // namespace plat
