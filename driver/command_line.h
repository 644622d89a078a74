// The command line: atoms, the switches and the usage message.
#pragma once

#include <string>

#include "run/options.h"

// Cuts the next atom off the front of `remaining` and returns it. Leading
// blanks (space, CR, LF, TAB) are skipped; a blank ends the atom; a quoted
// section keeps its quotes and its spaces, a doubled quote inside it stands
// for one quote, and a missing closing quote takes the rest of the text.
std::string nextAtom(std::string& remaining);
// The quoted section whose opening quote is text[at]: appends its content
// (a doubled quote made one) and returns the position after its closing
// quote, or the end of the text when the quote is missing.
std::size_t QuotedSection(const std::string& text, std::size_t at, std::string& content);

// The text after the program name of a full command line (the name is cut
// off the way nextAtom cuts an atom).
std::string CommandLineTail(const std::string& commandLine);

// Result of parsing: either fine, or the message the usage text is built
// around.
struct ParseOutcome {
  bool ok = true;
  std::string message;
};
// Reads at most 19 atoms of `remaining` into `options`; the rest of the
// line is ignored. Stops at the first bad atom. A whole switch in quotes
// ("/u:Product Name") counts as the switch with its value quoted.
ParseOutcome parseAtoms(std::string remaining, CommandLineOptions& options);

// The modes a command line asks for anywhere in its first 19 atoms, bad
// atoms skipped: a line that fails to parse still tells whether it came
// from an unattended uninstallation.
struct RequestedModes {
  bool automatic = false;  // an /a atom
  bool uninstall = false;  // an atom beginning with /u
};
RequestedModes requestedModes(std::string remaining);

// The usage formats: the message, then the program's file name. The
// uninstaller's lists only the switches an uninstallation reads.
extern const char kUsageFormat[];
extern const char kUninstallUsageFormat[];
std::string UsageText(const std::string& message, const std::string& executableName, bool uninstall = false);
// Reports the usage text around `message` and ends the process; never
// returns. The text is the uninstaller's for an uninstallation. Outside
// automatic mode it is a fatal error box; in automatic mode nobody is there
// to close a box, so the text goes to the standard error handle (when the
// caller gave one) and the process ends with its failure code.
[[noreturn]] void reportUsage(const std::string& message, bool uninstall, bool automatic);
// reportUsage for the mode the options ask for; a program without archive
// (the installed uninstaller) always gets the uninstaller's text.
[[noreturn]] void showUsage(const std::string& message);
// Parses the command-line tail into the process-wide options; a bad atom
// ends the process with the usage text.
void parseCommandLine(const std::string& tail);

// The executable's path from the full command line: leading blanks skipped,
// the quoted section or the text up to the first space, "." "EXE" appended
// when its file name has no extension. An empty command line falls back to
// the module file name.
std::string OwnPathFrom(const std::string& commandLine, const std::string& moduleFileName);
// OwnPathFrom over the running process's command line and module.
std::string determineOwnPath();
