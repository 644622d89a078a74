// The installation folder on the PATH line of the boot drive's
// autoexec.bat, for the old Windows versions that read it.
#include "actions/path_line.h"

#include "actions/folder_variables.h"
#include "actions/format_text.h"
#include "platform/files.h"
#include "report/install_log.h"
#include "run/options.h"
#include "sg_core/disk_file.h"
#include "sg_core/paths.h"

namespace {

// Gives the position of the first match, so "path" in "xPATH" is 1. An empty part counts as not
// found, though it would otherwise match at 0.
std::size_t findIgnoringCase(const std::string& text, const std::string& part) {
  if (part.empty() || part.size() > text.size()) return std::string::npos;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
    if (EqualsIgnoringCase(text.substr(i, part.size()), part)) return i;
  return std::string::npos;
}

std::string unableMessage(const std::string& file, bool adding) {
  return FormatText("Unable to modify %s.  You will need to manually %s %s %s the PATH environment variable.\r\n\r\n",
                    file.c_str(), adding ? "add" : "remove", installDir.c_str(), adding ? "to" : "from");
}

// Reads the whole file, lets one of the two text rules change the copy and writes back only when
// that rule reports a change. An empty result means done or nothing to do.
std::string changePathLine(bool adding) {
  const std::string file = AutoexecPath();
  const std::string line = PathLineText(installDir);
  DiskFile disk;
  // Adding may create the file, while removing opens only one that exists; a failed open gives the
  // message in both cases.
  if (disk.Open(file, adding ? kModeOpenOrCreate : kModeOpenExisting) != 0) return unableMessage(file, adding);
  std::string text;
  std::int32_t length = disk.Length32();
  // An empty or newly created file has nothing to read, so the text stays empty and the rule
  // starts from there.
  if (length < 0 || (length > 0 && !disk.ReadBlock(0, length, text))) return unableMessage(file, adding);
  bool changed = adding ? AddPathLineToText(text, line) : RemovePathLineFromText(text, line);
  if (!changed) return std::string();
  // Adding only appends, so the first `length` bytes on disk still hold and just the tail goes to
  // the old end: a line break if one was needed, then the line. Removing shortens the text, so it
  // is rewritten from the start and SetEnd cuts off the leftover bytes.
  if (adding) {
    std::string tail = text.substr(static_cast<std::size_t>(length));
    if (!disk.SeekTo(length) || !disk.Write(tail.data(), static_cast<std::int32_t>(tail.size())))
      return unableMessage(file, adding);
  } else if (!disk.SeekTo(0) || !disk.Write(text.data(), static_cast<std::int32_t>(text.size())) ||
             !disk.SetEnd()) {
    return unableMessage(file, adding);
  }
  return std::string();
}

}  // namespace

std::string AutoexecPath() {
  std::string drive = BootDrive();
  char letter = drive.empty() ? 'C' : drive[0];
  return std::string(1, letter) + ":\\autoexec.bat";
}

std::string PathLineText(const std::string& folder) {
  std::string shortPath = plat::getShortPathName(folder);
  // The doubled percent signs come out as single ones, leaving %PATH% in the line for the system
  // to expand at start-up.
  return FormatText("PATH=%%PATH%%;%s\r\n", (shortPath.empty() ? folder : shortPath).c_str());
}

bool AddPathLineToText(std::string& text, const std::string& line) {
  if (findIgnoringCase(text, line) != std::string::npos) return false;
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  text += line;
  return true;
}

bool RemovePathLineFromText(std::string& text, const std::string& line) {
  std::size_t at = findIgnoringCase(text, line);
  std::size_t length = line.size();
  // The last line of a file may lack its line break. For "PATH=%PATH%;C:\APP" with CR LF, 20
  // characters, the second search looks for the first 18 and erases just those. The size check
  // keeps the subtraction from wrapping below zero.
  if (at == std::string::npos && line.size() >= 2) {
    length = line.size() - 2;
    at = findIgnoringCase(text, line.substr(0, length));
  }
  if (at == std::string::npos) return false;
  text.erase(at, length);
  return true;
}

void AddPathLine() { errorText += changePathLine(true); }

std::string RemovePathLine() { return changePathLine(false); }
