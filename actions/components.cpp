// Registration of COM servers and type libraries, and binding of programs.
#include "actions/shared_files.h"

#include "actions/rollback.h"
#include "archive/settings.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "report/install_log.h"
#include "sg_core/paths.h"

namespace {

constexpr std::uint32_t kBindNoUpdate = 0x1;  // BIND_NO_UPDATE: no bound imports written

bool endsWithLineBreak(const std::string& text) {
  return !text.empty() && (text.back() == '\r' || text.back() == '\n');
}

void registerComServer(const std::string& path) {
  logText += "Registering COM File \"" + path + "\"...";
  std::int32_t ignored = 0;
  // What DllRegisterServer itself answers is not looked at.
  switch (plat::callLibraryExport(path, "DllRegisterServer", &ignored)) {
    case plat::kLibraryNotLoaded: logText += "LoadLibrary() Failed\r\n"; break;
    case plat::kLibraryExportMissing: logText += "GetProcAddress(\"DllRegisterServer\") Failed\r\n"; break;
    // OK means only that the library loaded and the export was called; a failure code returned by
    // the server still ends up here.
    default: logText += "OK\r\n"; break;
  }
}

void registerTypeLibraryLogged(const std::string& path) {
  logText += "Registering Type Library \"" + path + "\"...";
  if (RegisterTypeLibrary(path)) {
    logText += "OK\r\n";
    return;
  }
  // RegisterTypeLibrary leaves the failed HRESULT as the last error, so it is read here before
  // another system call can replace it.
  const std::string reason = plat::formatSystemMessage(plat::getLastError());
  logText += "FAILED\r\n" + reason;
  // An empty reason counts as unterminated too, so the next log entry starts on its own line
  // either way.
  if (!endsWithLineBreak(reason)) logText += "\r\n";
}

// Platform 1 with major version 4 covers Windows 95, 98 and Me. A failed version query counts as
// not 9x, so BindExecutable then binds without kBindNoUpdate.
bool isWindows9x() {
  plat::OsVersion version;
  return plat::getVersionEx(&version) && version.platformId == 1 && version.major == 4;
}

bool readLastWrite(const std::string& path, plat::FileTime* out) {
  const plat::Handle h =
      plat::createFile(path, plat::kGenericRead, plat::kShareRead | plat::kShareWrite, plat::kOpenExisting, 0);
  if (h == plat::kInvalidHandle) return false;
  const bool ok = plat::getFileTime(h, nullptr, nullptr, out);
  plat::closeHandle(h);
  return ok;
}

// The two null arguments leave the creation and last access times alone. If the file cannot be
// opened, it silently keeps the time it has.
void restoreLastWrite(const std::string& path, const plat::FileTime& time) {
  const plat::Handle h =
      plat::createFile(path, plat::kGenericWrite, plat::kShareRead | plat::kShareWrite, plat::kOpenExisting, 0);
  if (h == plat::kInvalidHandle) return;
  plat::setFileTime(h, nullptr, nullptr, &time);
  plat::closeHandle(h);
}

// A failed call reports an HRESULT, which the system can put into words
// just like an error code.
bool succeeded(std::int32_t hr) {
  // Failure is the sign bit: S_FALSE (1) passes, while 0x80004005 is negative here and the cast
  // below gives the same 32 bits back as the error code.
  if (hr >= 0) return true;
  plat::setLastError(static_cast<std::uint32_t>(hr));
  return false;
}

}  // namespace

void RegisterComponents() {
  if (comServers.empty() && typeLibraries.empty()) return;
  for (const std::string& path : comServers) {
    // The journal call comes first, because registering runs the server's own code, which could
    // end the run before a later call was reached.
    JournalComponentRegistration(path, false);
    registerComServer(path);
  }
  for (const std::string& path : typeLibraries) {
    JournalComponentRegistration(path, true);
    registerTypeLibraryLogged(path);
  }
}

bool RegisterTypeLibrary(const std::string& path) { return succeeded(plat::registerTypeLibrary(path)); }
bool UnregisterTypeLibrary(const std::string& path) { return succeeded(plat::unregisterTypeLibrary(path)); }

// False means that the option is off, that the file is not an .exe or that binding failed; only
// the last case leaves a line in the log.
bool BindExecutable(const std::string& path) {
  if (!settings.ProductFlags.word2Has(kWord2BindPrograms)) return false;
  const int dot = ExtensionPosition(path);
  if (dot < 0 || !EqualsIgnoringCase(path.substr(static_cast<std::size_t>(dot) + 1), "exe")) return false;
  plat::FileTime installed;
  // Binding can rewrite the file and so change its date, so the installed time has to be read
  // beforehand.
  const bool haveTime = readLastWrite(path, &installed);
  const bool bound = plat::bindImageEx(isWindows9x() ? kBindNoUpdate : 0, path);
  // Nothing is restored after a failed bind, so the last error read below is still the one
  // bindImageEx left.
  if (bound && haveTime) restoreLastWrite(path, installed);
  if (bound) {
    logText += "Binding " + path + " : OK\r\n";
  } else {
    const std::string reason = plat::formatSystemMessage(plat::getLastError());
    logText += "Binding " + path + " : FAILED\r\n" + reason;
  }
  return bound;
}
