// The restart file of old Windows versions: section "[rename]" of
// wininit.ini in the Windows folder, one "destination=source" line per
// operation ("NUL" as the destination of a deletion). Windows carries the
// lines out at the next start and then empties the section.
#pragma once

#include <string>

// Adds "key=value" to the text of a wininit.ini, directly under the
// "[rename]" heading (found ignoring letter case) so that the newest line
// comes first, or in a new section at the end. Pure text work.
void AddRenameLine(std::string& iniText, const std::string& key, const std::string& value);

// AddRenameLine on <Windows folder>\wininit.ini, created when missing.
// Fails at once for a blank key or value; otherwise true when the file was
// written back.
bool AddWininitRename(const std::string& key, const std::string& value);
