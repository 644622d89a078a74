// The PATH line of the boot drive's autoexec.bat.
#pragma once

#include <string>

// Removes the installation folder's PATH line; "" on success, else the
// message for the user.
std::string RemovePathLine();

// Adds the installation folder to the PATH line; a file that cannot be
// changed gives the "Unable to modify" message in errorText.
void AddPathLine();

// The boot drive's "X:\autoexec.bat".
std::string AutoexecPath();
// "PATH=%PATH%;<short form of folder>\r\n" (the long form when the short
// one cannot be had).
std::string PathLineText(const std::string& folder);
// The text rules: adding appends the line (after a line break when the
// text does not end in one) unless it is there, letter case ignored;
// removing takes out its first occurrence, else the first occurrence
// without its final CR LF. True when the text changed.
bool AddPathLineToText(std::string& text, const std::string& line);
bool RemovePathLineFromText(std::string& text, const std::string& line);
