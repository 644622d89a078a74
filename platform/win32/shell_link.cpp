// Shell links through the shell's link object (IShellLinkA + IPersistFile).
#include "platform/shell.h"
#include "platform/win32/win.h"

#include <objbase.h>
#include <shobjidl.h>

namespace plat {

namespace {

// {00021401-0000-0000-C000-000000000046}, {000214EE-...}, {0000010B-...}
const CLSID kShellLinkClass = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID kShellLinkA = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID kPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The length of -1 converts the terminator as well, so out is a complete string. A path that does
// not fit, terminator included, makes the call return 0 and is refused instead of being cut.
bool widePath(const std::string& path, WCHAR (&out)[MAX_PATH]) {
  int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, out, MAX_PATH);
  return n > 0;
}

}  // namespace

// The properties are set on an object in memory, and the file is written only by Save. COM must be
// initialised on this thread, or creating the object fails with kShellLinkNoObject.
int saveShellLink(const std::string& path, const ShellLink& link) {
  IShellLinkA* shellLink = nullptr;
  if (FAILED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkA,
                              reinterpret_cast<void**>(&shellLink))))
    return kShellLinkNoObject;
  shellLink->SetPath(link.target.c_str());
  if (!link.icon.empty()) shellLink->SetIconLocation(link.icon.c_str(), link.iconIndex);
  if (!link.arguments.empty()) shellLink->SetArguments(link.arguments.c_str());
  if (!link.workingFolder.empty()) shellLink->SetWorkingDirectory(link.workingFolder.c_str());
  IPersistFile* file = nullptr;
  // This result stands if the object offers no IPersistFile.
  int result = kShellLinkNoPersist;
  if (SUCCEEDED(shellLink->QueryInterface(kPersistFile, reinterpret_cast<void**>(&file)))) {
    WCHAR wide[MAX_PATH];
    result = widePath(path, wide) && file->Save(wide, TRUE) == S_OK ? kShellLinkSaved : kShellLinkNotSaved;
    file->Release();
  }
  shellLink->Release();
  return result;
}

// A failure before or during loading leaves *out untouched. Once the file is loaded, the old
// contents are replaced as a whole.
bool readShellLink(const std::string& path, ShellLink* out) {
  IShellLinkA* shellLink = nullptr;
  if (FAILED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkA,
                              reinterpret_cast<void**>(&shellLink))))
    return false;
  bool ok = false;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shellLink->QueryInterface(kPersistFile, reinterpret_cast<void**>(&file)))) {
    WCHAR wide[MAX_PATH];
    if (widePath(path, wide) && SUCCEEDED(file->Load(wide, STGM_READ))) {
      char text[MAX_PATH * 4] = {0};
      *out = ShellLink();
      // SLGP_RAWPATH returns the path as stored, with environment variables not expanded.
      if (SUCCEEDED(shellLink->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH))) out->target = text;
      // Emptying the text before each getter keeps one field from showing up in the next if a call
      // succeeds without writing.
      text[0] = 0;
      if (SUCCEEDED(shellLink->GetArguments(text, sizeof text))) out->arguments = text;
      text[0] = 0;
      if (SUCCEEDED(shellLink->GetWorkingDirectory(text, sizeof text))) out->workingFolder = text;
      text[0] = 0;
      int index = 0;
      if (SUCCEEDED(shellLink->GetIconLocation(text, sizeof text, &index))) {
        out->icon = text;
        out->iconIndex = index;
      }
      // Loading decides success; a getter that fails just leaves its field at the default.
      ok = true;
    }
    file->Release();
  }
  shellLink->Release();
  return ok;
}

}  // namespace plat
