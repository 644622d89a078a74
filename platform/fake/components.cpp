// The fake's COM servers, type libraries and image binding.
#include "platform/fake/fake_components.h"

#include "platform/fake/state.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/system.h"

namespace fake {

// One machine for the whole process, made on first use; tests and the plat functions below share
// it.
ComponentMachine& componentMachine() {
  static ComponentMachine machine;
  return machine;
}

// Assigns over the same object, so references already taken stay valid and see the defaults.
void resetComponents() { componentMachine() = ComponentMachine(); }

}  // namespace fake

namespace plat {

using namespace fake::detail;

int callLibraryExport(const std::string& library, const std::string& function, std::int32_t* result) {
  // The scripted calls of callLibraryFunction decide; a missing export is
  // the one failure that leaves ERROR_PROC_NOT_FOUND.
  if (callLibraryFunction(library, function, result)) return kLibraryCalled;
  return getLastError() == kErrorProcNotFound ? kLibraryExportMissing : kLibraryNotLoaded;
}

namespace {

constexpr std::int32_t kCantLoadLibrary = static_cast<std::int32_t>(0x80029C4Au);  // TYPE_E_CANTLOADLIBRARY

// Unavailability wins over everything, then the first scripted entry that matches the path.
// Without a script, the result depends on whether the file exists in the fake file system.
std::int32_t typeLibraryResult(const std::string& path) {
  const fake::ComponentMachine& m = fake::componentMachine();
  if (!m.typeLibrariesAvailable) return kTypeLibUnavailable;
  for (const auto& scripted : m.typeLibraryResults)
    if (containsNoCase(path, scripted.first)) return scripted.second;
  return getFileAttributes(path) == kInvalidAttributes ? kCantLoadLibrary : 0;
}

}  // namespace

std::int32_t registerTypeLibrary(const std::string& path) {
  const std::int32_t hr = typeLibraryResult(path);
  // Counts repeated registrations of a path; negative results leave no trace.
  if (hr >= 0) ++fake::componentMachine().typeLibraries[path];
  return hr;
}

std::int32_t unregisterTypeLibrary(const std::string& path) {
  const std::int32_t hr = typeLibraryResult(path);
  // Removes the whole entry, however often the path was registered.
  if (hr >= 0) fake::componentMachine().typeLibraries.erase(path);
  return hr;
}

bool bindImageEx(std::uint32_t flags, const std::string& path) {
  fake::ComponentMachine& m = fake::componentMachine();
  // Recorded before any check, so refused calls show up too. Both lists grow together, and equal
  // indexes belong to one call.
  m.boundImages.push_back(path);
  m.bindFlags.push_back(flags);
  if (!m.bindAvailable) return fail(kErrorProcNotFound);
  if (injected("bindImageEx", path)) return false;
  Path parsed;
  std::uint32_t error = 0;
  if (!parsePath(path, &parsed, &error)) return fail(error);
  NodePtr node = findNode(parsed);
  // A folder is refused with the same error as a missing file.
  if (!node || node->folder) return fail(kErrorFileNotFound);
  if (m.bindTouchesFile) node->written = fake::now();
  return true;
}

}  // namespace plat
