// Shell (shell32) and COM (ole32, oleaut32) calls.
#pragma once

#include "platform/types.h"

namespace plat {

// SHGetSpecialFolderPathA looked up in shell32 together with SHChangeNotify
// (kept once found, asked again while missing). Sets *available; *out is
// the folder as the shell gives it, empty on failure.
bool shGetSpecialFolderPath(int csidl, std::string* out, bool create, bool* available = nullptr);
// ShellExecuteA; returns the instance value (> 32 on success).
std::intptr_t shellExecute(WindowHandle owner, const std::string& verb, const std::string& file,
                           const std::string& parameters, const std::string& folder, int showCommand);
// SHFileOperationA with FO_DELETE for one path; returns its result (0 = success).
int shFileDelete(const std::string& path, std::uint32_t flags);
// SHChangeNotify(event, flags, item1, item2) with ANSI path items (or none).
void shChangeNotify(std::int32_t event, std::uint32_t flags, const std::string& item1 = "",
                    const std::string& item2 = "");

void oleInitialize();
void oleUninitialize();

// --- Shell links (the shell link COM object, ANSI interface) ---------------
struct ShellLink {
  std::string target, arguments, workingFolder, icon;  // empty: not set
  int iconIndex = 0;
};
// Results of saveShellLink.
enum : int { kShellLinkSaved = 0, kShellLinkNoObject = 1, kShellLinkNoPersist = 2, kShellLinkNotSaved = 3 };
// Creates the link object (in-process), sets what `link` holds, and saves it
// to `path` (converted to UTF-16 through the ANSI code page, at most 260
// characters) with the remember flag. The folder must exist.
int saveShellLink(const std::string& path, const ShellLink& link);
// Loads a link file and reads its target, arguments, folder and icon back.
bool readShellLink(const std::string& path, ShellLink* out);

// --- Windows Firewall (the firewall manager COM objects) --------------------
// Every call returns one of these codes; the connection (manager, local
// policy, current profile) is process-wide and kept until disconnect.
enum : int {
  kFirewallOk = 0,
  kFirewallNotConnected = 1,
  kFirewallNoManager = 2,
  kFirewallNoPolicy = 3,
  kFirewallNoProfile = 4,
  kFirewallMissingArgument = 7,
  kFirewallNoApplications = 8,
  kFirewallProgramStateUnreadable = 9,
  kFirewallNoApplicationObject = 10,
  kFirewallProgramNotSet = 11,
  kFirewallNameNotSet = 12,
  kFirewallNotAdded = 13,
  kFirewallNotRemoved = 14,
  kFirewallNoPorts = 15,
  kFirewallPortStateUnreadable = 16,
  kFirewallNoPortObject = 18,
  kFirewallPortNotSet = 19,
  kFirewallProtocolNotSet = 20,
  kFirewallException = 27,
};
enum : int { kFirewallTcp = 6, kFirewallUdp = 17 };
int firewallConnect();
void firewallDisconnect();
int firewallIsProgramAllowed(const std::string& path, bool* allowed);
int firewallAddProgram(const std::string& path, const std::string& name);
int firewallRemoveProgram(const std::string& path);
int firewallIsPortOpen(int port, int protocol, bool* open);
int firewallOpenPort(int port, int protocol, const std::string& name);
int firewallClosePort(int port, int protocol);

// Type libraries (oleaut32, loaded at the first use, functions looked up by
// name). The path is widened with the C runtime's multibyte conversion (at
// most 260 characters). Registering is LoadTypeLib + RegisterTypeLib (no
// help folder); unregistering is LoadTypeLib + GetLibAttr +
// UnRegisterTypeLib with the library's id, version, locale and system kind.
// The result is the first failing HRESULT, or that of the last call;
// kTypeLibUnavailable when the library or a function is missing.
constexpr std::int32_t kTypeLibUnavailable = static_cast<std::int32_t>(0x80004001u);  // E_NOTIMPL
std::int32_t registerTypeLibrary(const std::string& path);
std::int32_t unregisterTypeLibrary(const std::string& path);

}  // namespace plat
