// The lookup of every folder variable, each with its sources in order.
#include "actions/folder_variables.h"

#include "archive/settings.h"
#include "platform/files.h"
#include "platform/system.h"
#include "run/install_state.h"
#include "run/options.h"
#include "sg_core/paths.h"

namespace {

constexpr std::uint32_t kPlatformNt = 2;  // VER_PLATFORM_WIN32_NT
// A longer module path counts as unknown: InstallerFilepath then returns "", and the installer's
// folder, drive and file name come out empty with it.
constexpr std::size_t kMaxModulePath = 500;

// The first non-empty text, trying the sources in order; a later source
// is not consulted once one gave text.
template <typename... Sources>
std::string firstOf(Sources... sources) {
  // The sources are callables rather than values, so a shell or registry query runs only when the
  // ones before it gave nothing. The result is empty only if every source was.
  std::string value;
  ((value.empty() ? (void)(value = sources()) : (void)0), ...);
  return value;
}

// The sources most folders have, in this order: the shell's folder of that
// number, the value of that name under the registry's Shell Folders (the
// all-users key or the user's), then the fallback. One routine for all of
// them: an expansion of firstOf per folder cost the stub some 100 to 300
// bytes each.
std::string shellFolder(int csidl, const char* shellName, bool allUsers, std::string (*fallback)()) {
  std::string value = SpecialFolderPath(csidl);
  if (value.empty()) value = ShellFoldersValue(shellName, allUsers);
  if (value.empty()) value = fallback();
  return value;
}

// The program folders' sources: the shell's folder of that number, the
// value of that name under CurrentVersion, then the fallback.
std::string programFolder(int csidl, const char* valueName, std::string (*fallback)()) {
  std::string value = SpecialFolderPath(csidl);
  if (value.empty()) value = CurrentVersionValue(valueName);
  if (value.empty()) value = fallback();
  return value;
}

std::string windowsJoined(const char* name) { return JoinPath(plat::getWindowsDirectory(), name); }

// Accepts an ASCII letter followed by a colon, so a network path such as \\server\share has no
// drive letter.
bool hasDriveLetter(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string withoutOneTrailingBackslash(std::string text) {
  if (!text.empty() && text.back() == '\\') text.pop_back();
  return text;
}

}  // namespace

std::string AppDataAllDir() { return shellFolder(35, "Common AppData", true, CommonDir); }
std::string AppDataDir() { return shellFolder(26, "AppData", false, CommonDir); }

std::string BootDrive() {
  const std::string boot = MachineRegistryText("Software\\Microsoft\\Windows\\CurrentVersion\\Setup", "BootDir");
  // Only the letter of BootDir is used: "d:\boot" gives "D:", and a missing value or a network
  // path gives "C:".
  const char letter = hasDriveLetter(boot) ? upper(boot[0]) : 'C';
  return std::string(1, letter) + ":";
}

std::string CommonDir() {
  return programFolder(43, "CommonFilesDir", [] { return JoinPath(ProgramsDir(), "Common Files"); });
}

std::string DesktopAllDir() { return shellFolder(25, "Common Desktop", true, DesktopDir); }
std::string DesktopDir() {
  return shellFolder(16, "Desktop", false, [] { return windowsJoined("Desktop"); });
}

std::string DeviceDir() {
  std::string value = CurrentVersionValue("DevicePath");
  if (value.empty()) return windowsJoined("INF");
  // Only the first "%SystemRoot%" is resolved here; the rest of the value
  // stays as written.
  static const char kName[] = "%SystemRoot%";
  const std::string root = plat::expandEnvironmentStrings(kName);
  // sizeof counts the closing zero, so the name is 12 characters long. With C:\WINDOWS as the
  // root, "%systemroot%\inf;D:\drv" becomes "C:\WINDOWS\inf;D:\drv". An empty root skips the loop
  // and leaves the value as it was read.
  for (std::size_t i = 0; !root.empty() && i + sizeof kName - 1 <= value.size(); ++i) {
    if (EqualsIgnoringCase(value.substr(i, sizeof kName - 1), kName)) {
      value.replace(i, sizeof kName - 1, root);
      break;
    }
  }
  return value;
}

std::string DocumentAllDir() { return shellFolder(46, "Common Documents", true, DocumentDir); }
std::string DocumentDir() {
  return shellFolder(5, "Personal", false, [] { return std::string("c:\\My Documents"); });
}
std::string FavoritesAllDir() { return shellFolder(31, "Common Favorites", true, FavoritesDir); }
std::string FavoritesDir() {
  return shellFolder(6, "Favorites", false, [] { return windowsJoined("Favorites"); });
}
std::string FontDir() { return shellFolder(20, "Fonts", false, [] { return windowsJoined("Fonts"); }); }

std::string InetpubDir() {
  std::string root = MachineRegistryText("SOFTWARE\\Microsoft\\INetStp", "PathWWWRoot");
  if (!root.empty()) {
    // An expansion that yields nothing keeps the registry text instead of losing it.
    const std::string expanded = plat::expandEnvironmentStrings(root);
    if (!expanded.empty()) root = expanded;
  }
  if (root.empty()) root = "c:\\Inetpub\\wwwroot";
  // The result is the parent of the web root: "c:\Inetpub\wwwroot\" loses its backslash, then
  // "wwwroot", then the backslash before it, leaving "c:\Inetpub". Without this first strip, the
  // search below would find the trailing backslash and "wwwroot" would stay.
  root = withoutOneTrailingBackslash(root);
  const std::string::size_type slash = root.rfind('\\');
  if (slash != std::string::npos) root.erase(slash + 1);
  return withoutOneTrailingBackslash(root);
}

std::string InstallDirFolder() { return installDir; }

std::string InstallDrive() {
  return hasDriveLetter(installDir) ? std::string(1, upper(installDir[0])) + ":" : std::string();
}

std::string InstallerFilepath() {
  const std::string path = plat::getModuleFileName();
  return path.size() > kMaxModulePath ? std::string() : path;
}

std::string InstallerDir() {
  const std::string path = InstallerFilepath();
  const std::string::size_type slash = path.rfind('\\');
  // A path without a backslash has no folder part, which also covers the empty path of a failed
  // InstallerFilepath.
  if (slash == std::string::npos) return std::string();
  // c:\setup.exe gives c:\, a drive's root keeping its backslash.
  return path.substr(0, slash > 0 && path[slash - 1] == ':' ? slash + 1 : slash);
}

std::string InstallerDrive() {
  const std::string path = InstallerFilepath();
  return hasDriveLetter(path) ? std::string(1, upper(path[0])) : std::string();
}

std::string InstallerFilename() {
  const std::string path = InstallerFilepath();
  const std::string::size_type slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string MediaDir() {
  return firstOf([] { return CurrentVersionValue("MediaPath"); }, [] { return windowsJoined("Media"); });
}

std::string ProgramsDir() {
  return programFolder(38, "ProgramFilesDir", [] { return std::string("c:\\Program Files"); });
}

std::string SharedDirFolder() { return settings.SharedPath; }

// Then the parent of the all-users Startup folder, then the user's folder.
std::string SMProgramsAllDir() {
  return shellFolder(23, "Common Programs", true, [] {
    const std::string parent = ParentFolder(ShellFoldersValue("Common Startup", true));
    return parent.empty() ? SMProgramsDir() : parent;
  });
}
std::string SMProgramsDir() {
  return shellFolder(2, "Programs", false, [] { return JoinPath(StartMenuDir(), "Programs"); });
}
// Then the grandparent of the all-users Startup folder, then the user's folder.
std::string StartMenuAllDir() {
  return shellFolder(22, "Common Start Menu", true, [] {
    const std::string grandparent = ParentFolder(ParentFolder(ShellFoldersValue("Common Startup", true)));
    return grandparent.empty() ? StartMenuDir() : grandparent;
  });
}
std::string StartMenuDir() {
  return shellFolder(11, "Start Menu", false, [] { return windowsJoined("Start Menu"); });
}
std::string StartupAllDir() { return shellFolder(24, "Common Startup", true, StartupDir); }
std::string StartupDir() {
  return shellFolder(7, "Startup", false, [] { return JoinPath(SMProgramsDir(), "StartUp"); });
}

std::string SystemDir() {
  // The Windows version is asked for only when the system folder call gave nothing, and a failed
  // version query is treated like a platform other than NT.
  return firstOf(plat::getSystemDirectory, [] {
    plat::OsVersion version;
    const bool nt = plat::getVersionEx(&version) && version.platformId == kPlatformNt;
    return windowsJoined(nt ? "System32" : "System");
  });
}

std::string TempDir() {
  // Windows returns the temporary folder with a closing backslash. Removing it keeps
  // "%Temp%\a.txt" from getting two in a row.
  return withoutOneTrailingBackslash(firstOf(plat::getTempPath, [] { return std::string("c:\\temp"); }));
}

std::string UninstallDirFolder() { return dataFolder; }
std::string ProductVersionText() { return settings.DisplayVersion; }
std::string WinDir() { return plat::getWindowsDirectory(); }

