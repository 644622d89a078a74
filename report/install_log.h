// The installation log: two process-wide text buffers filled during the run
// and one section appended to Install.LOG at the end.
#pragma once

#include <string>

// Detail lines of the installation, each ending in CR LF.
extern std::string logText;
// Problem reports; non-empty at the end means the installation had problems.
extern std::string errorText;

// The installer's own version, printed in the log header.
constexpr double kInstallerVersion = 20.0;

// The values the log header is made of.
struct LogHeader {
  std::string productName;
  std::string date;        // already formatted
  bool uninstallSupport = false;  // the "Install type:" line is printed
  bool reinstall = false;
  std::string installDir;
  std::string productVersion;  // blank: no "Product version:" line
};
std::string installLogHeader(const LogHeader& header);
// Empty or only blanks, CR, LF and tabs.
bool isLogTextBlank(const std::string& text);
// The whole section as it is appended: header, the detail lines (when not
// blank) after an empty line, then `problems`.
std::string installLogSection(const LogHeader& header, const std::string& details, const std::string& problems);

// Install.LOG in the uninstall folder (installDir joined with UninstallSubdir);
// empty while installDir is empty (no log is written then).
std::string installLogPath();

// Writes the run's section (see the definition for when) and, with
// `notifyUser`, tells the user how the installation ended. `problems` is a
// copy of errorText.
void writeInstallLog(bool reinstall, bool notifyUser, std::string problems);
// Shows the log: the shell's default verb (retried with "runas" when access
// is denied), else Notepad.
void viewInstallLog();
// Appends `text` to the file, creating it; a failed write is retried (10
// attempts, 100 ms apart), a failed open is not.
bool appendToFile(const std::string& path, const std::string& text);
