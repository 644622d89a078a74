// Shell (shell32) and COM start-up (ole32).
#include <vector>

#include "platform/shell.h"
#include "platform/win32/win.h"

#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

namespace plat {

bool shGetSpecialFolderPath(int csidl, std::string* out, bool create, bool* available) {
  using Fn = BOOL(WINAPI*)(HWND, LPSTR, int, BOOL);
  // Found once and kept; a shell without it (or without SHChangeNotify,
  // which goes with it) is asked again at the next call.
  static Fn fn = nullptr;
  if (!fn && win32::lookup<void (*)()>("shell32.dll", "SHChangeNotify"))
    fn = win32::lookup<Fn>("shell32.dll", "SHGetSpecialFolderPathA");
  if (available) *available = fn != nullptr;
  out->clear();
  if (!fn) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
  }
  char buffer[MAX_PATH + 1] = {0};
  BOOL ok = fn(nullptr, buffer, csidl, create);
  *out = buffer;
  return ok != 0;
}

std::intptr_t shellExecute(WindowHandle owner, const std::string& verb, const std::string& file,
                           const std::string& parameters, const std::string& folder, int showCommand) {
  HINSTANCE r = ShellExecuteA(reinterpret_cast<HWND>(owner), verb.empty() ? nullptr : verb.c_str(), file.c_str(),
                              parameters.empty() ? nullptr : parameters.c_str(),
                              folder.empty() ? nullptr : folder.c_str(), showCommand);
  return reinterpret_cast<std::intptr_t>(r);
}

int shFileDelete(const std::string& path, std::uint32_t flags) {
  // The list of names ends with an empty one.
  std::vector<char> from(path.begin(), path.end());
  from.push_back('\0');
  from.push_back('\0');
  SHFILEOPSTRUCTA op;
  ZeroMemory(&op, sizeof op);
  op.wFunc = FO_DELETE;
  op.pFrom = from.data();
  op.fFlags = static_cast<FILEOP_FLAGS>(flags);
  return SHFileOperationA(&op);
}

void shChangeNotify(std::int32_t event, std::uint32_t flags, const std::string& item1, const std::string& item2) {
  SHChangeNotify(event, flags, item1.empty() ? nullptr : item1.c_str(), item2.empty() ? nullptr : item2.c_str());
}

void oleInitialize() { OleInitialize(nullptr); }
void oleUninitialize() { OleUninitialize(); }

}  // namespace plat
