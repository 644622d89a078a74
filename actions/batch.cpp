// The author's command batches: written to SETUPBAT.BAT after SET lines
// for every folder variable, run through the command interpreter, deleted.
#include "actions/batch.h"

#include <algorithm>

#include "actions/folder_variables.h"
#include "actions/format_text.h"
#include "actions/processes.h"
#include "archive/language_table.h"
#include "platform/system.h"
#include "run/options.h"
#include "sg_core/paths.h"
#include "sg_core/remove_rename.h"
#include "sg_core/temp_files.h"
#include "sg_core/whole_file.h"

namespace {

struct SetLine {
  const char* name;
  std::string (*value)();
};

std::string installerDriveWithColon() {
  std::string letter = InstallerDrive();
  return letter.empty() ? letter : letter + ":";
}

const SetLine kSetLines[] = {
    {"UninstallDir", UninstallDirFolder},   {"SharedDir", SharedDirFolder},
    {"InstallerFilepath", InstallerFilepath}, {"InstallerDir", InstallerDir},
    {"InstallerFilename", InstallerFilename}, {"InstallerDrive", installerDriveWithColon},
    {"SystemDir", SystemDir},               {"DeviceDir", DeviceDir},
    {"MediaDir", MediaDir},                 {"FavoritesDir", FavoritesDir},
    {"FavoritesAllDir", FavoritesAllDir},   {"FontDir", FontDir},
    {"DesktopDir", DesktopDir},             {"DesktopAllDir", DesktopAllDir},
    {"DocumentDir", DocumentDir},           {"DocumentAllDir", DocumentAllDir},
    {"ProgramsDir", ProgramsDir},           {"StartMenuDir", StartMenuDir},
    {"StartMenuAllDir", StartMenuAllDir},   {"SMProgramsDir", SMProgramsDir},
    {"SMProgramsAllDir", SMProgramsAllDir}, {"StartupDir", StartupDir},
    {"StartupAllDir", StartupAllDir},       {"BootDrive", BootDrive},
    {"CommonDir", CommonDir},               {"Inetpub", InetpubDir},
    {"AppDataDir", AppDataDir},             {"AppDataAllDir", AppDataAllDir},
    {"Version", ProductVersionText},
};

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

bool isPauseLine(const std::string& line) {
  std::string t = TrimBlanks(line);
  if (!t.empty() && t[0] == '@') t = TrimBlanks(t.substr(1));
  return EqualsIgnoringCase(t, "PAUSE");
}

std::string interpreter() {
  std::string comspec = plat::expandEnvironmentStrings("%comspec%");
  // An unset variable comes back unexpanded.
  if (IsBlankName(comspec) || comspec.find('%') != std::string::npos) return "cmd.exe";
  return comspec;
}

}  // namespace

std::string BatchLiteral(const std::string& text) {
  std::string escaped;
  for (char c : text) escaped += c == '%' ? std::string("%%") : std::string(1, c);
  return escaped;
}

std::string BatchNameText(const std::string& text) {
  // ASCII reads the same in every code page: such text (every batch an
  // earlier version wrote correctly) is kept byte for byte.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return text;
  std::string oem;
  if (plat::ansiToOem(text, &oem)) return oem;
  // Only a full path is looked up: a relative one would be found against
  // whatever the current folder happens to be.
  if (IsAbsolutePath(text)) {
    const std::string shortName = ShortPathName(text);
    if (shortName != text && plat::ansiToOem(shortName, &oem)) return oem;
  }
  return text;
}

std::string BatchSetLine(const std::string& name, const std::string& value) {
  // Quoted so that a folder name holding & | < > or ^ stays a value and is
  // never run as a command; %% keeps a percent sign literal.
  return "SET \"" + name + "=" + BatchLiteral(BatchNameText(value)) + "\"\r\n";
}

std::string WithoutPauseLines(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    std::size_t next = end;
    if (end == std::string::npos) {
      end = next = text.size();
    } else {
      next = end + 1;
      if (next < text.size() && isLineBreak(text[next]) && text[next] != text[end]) ++next;
    }
    std::string line = text.substr(at, end - at);
    if (!isPauseLine(line)) out += line + "\r\n";
    at = next;
  }
  return out;
}

std::string BatchFileText(const std::string& folder, const std::string& text, bool dropPause) {
  std::string out = "@echo off\r\n";
  if (!folder.empty()) {
    out += BatchSetLine("InstallDir", folder);
    char letter = DriveLetter(folder);
    out += BatchSetLine("InstallDrive", letter ? std::string(1, letter) + ":" : std::string());
  }
  for (const SetLine& line : kSetLines) out += BatchSetLine(line.name, line.value());
  out += dropPause ? WithoutPauseLines(text) : text;
  normaliseLineBreaks(out);
  return out;
}

std::string BatchCommandLine(const std::string& interpreterPath, const std::string& batchPath) {
  // The interpreter strips the first and the last quote after /c whenever
  // the quoted text holds & ( ) @ ^ or |, which would cut a folder name
  // such as "C:\A & B" into two commands; the outer pair is what it strips,
  // so the batch path stays quoted.
  return FormatText("\"%s\" /e:%d /c \"\"%s\"\"", interpreterPath.c_str(), 10000, batchPath.c_str());
}

bool RunBatch(const std::string& folder, bool hidden, const std::string& text) {
  if (IsBlankName(text)) return true;
  const std::string path = JoinPath(folder, "SETUPBAT.BAT");
  if (WriteWholeFile(path, BatchFileText(folder, text, automaticMode || hidden)) != kFileOk) return false;
  std::uint32_t options = kRunWait | kRunKeepInterfaceAlive | (hidden ? kRunHidden : 0);
  bool started = RunProcess(BatchCommandLine(interpreter(), path), options, folder) != kRunNotStarted;
  RemoveFile(path);
  return started;
}
