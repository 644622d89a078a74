// Shell links of the fake machine: plain files that list their fields, so
// that tests can read them back with readShellLink or look at them.
#include <cstdlib>

#include "platform/fake/state.h"
#include "platform/files.h"
#include "platform/shell.h"

namespace plat {

using namespace fake::detail;

// Stores a shell link as text with one name=value line per field, and parses that text back. The
// field names are the contract between the two functions and must change together. Saving returns
// a link status or an injected code, while reading returns false and sets the last error.
int saveShellLink(const std::string& path, const ShellLink& link) {
  if (std::uint32_t code = injectedCode("saveShellLink", path)) return static_cast<int>(code);
  if (path.size() > 260) return kShellLinkNotSaved;
  // Without a backslash the folder is empty.
  std::string folder = path.substr(0, path.find_last_of('\\') == std::string::npos ? 0 : path.find_last_of('\\'));
  std::uint32_t attributes = getFileAttributes(folder);
  // The invalid marker is tested by itself because on Windows it has all bits set and would pass
  // as a folder.
  if (attributes == kInvalidAttributes || !(attributes & kAttrDirectory)) return kShellLinkNotSaved;
  fake::putFile(path, "target=" + link.target + "\narguments=" + link.arguments + "\nfolder=" +
                          link.workingFolder + "\nicon=" + link.icon + "\nindex=" +
                          std::to_string(link.iconIndex) + "\n");
  return kShellLinkSaved;
}

bool readShellLink(const std::string& path, ShellLink* out) {
  if (!fake::exists(path) || fake::isFolder(path)) return fail(kErrorFileNotFound);
  std::string text = fake::fileContent(path);
  *out = ShellLink();
  // Fields missing from the text keep the defaults just assigned.
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Moves on before the line is examined, so that the continue below cannot loop on the same
    // line.
    at = end + 1;
    // Only the first '=' divides, so "arguments=/D=1" gives the value "/D=1".
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "target") out->target = value;
    else if (key == "arguments") out->arguments = value;
    else if (key == "folder") out->workingFolder = value;
    else if (key == "icon") out->icon = value;
    else if (key == "index") out->iconIndex = std::atoi(value.c_str());
  }
  return true;
}

}  // namespace plat
