// Where the folder lookups get their text: the shell, the registry and the
// path-name rules they share.
#include "actions/folder_variables.h"

#include "platform/registry.h"
#include "platform/shell.h"

namespace {

const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kCurrentVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";

std::string registryText(plat::KeyHandle hive, const std::string& key, const std::string& name) {
  plat::KeyHandle handle = 0;
  if (plat::regOpenKeyEx(hive, key, plat::kKeyQueryValue, &handle) != 0) return std::string();
  std::uint32_t type = 0;
  std::string data;
  const bool ok = plat::regQueryValueEx(handle, name, &type, &data) == 0;
  plat::regCloseKey(handle);
  if (!ok || (type != plat::kRegSz && type != plat::kRegExpandSz)) return std::string();
  return data;
}

}  // namespace

std::string SpecialFolderPath(int csidl) {
  // The platform call looks the shell function up together with
  // SHChangeNotify, keeps the library once both are there and asks again
  // while they are not. The call's own result is not looked at: whatever
  // text it left is the answer.
  std::string folder;
  plat::shGetSpecialFolderPath(csidl, &folder, false);
  return folder;
}

std::string WithoutRegistryBackslash(const std::string& text) {
  if (text.size() > 3 && text.back() == '\\') return text.substr(0, text.size() - 1);
  return text;
}

std::string ShellFoldersValue(const std::string& name, bool allUsers) {
  return WithoutRegistryBackslash(
      registryText(allUsers ? plat::kHkeyLocalMachine : plat::kHkeyCurrentUser, kShellFoldersKey, name));
}

std::string CurrentVersionValue(const std::string& name) {
  return WithoutRegistryBackslash(registryText(plat::kHkeyLocalMachine, kCurrentVersionKey, name));
}

std::string ParentFolder(const std::string& path) {
  const std::string::size_type slash = path.rfind('\\');
  if (slash == std::string::npos) return std::string();
  std::string parent = path.substr(0, slash + 1);
  parent.pop_back();
  return parent;
}

std::string MachineRegistryText(const std::string& key, const std::string& name) {
  return registryText(plat::kHkeyLocalMachine, key, name);
}
