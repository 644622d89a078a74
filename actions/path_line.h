// The PATH line of the boot drive's autoexec.bat.
#pragma once

#include <string>

// Removes the installation folder's PATH line; "" on success, else the
// message for the user.
std::string RemovePathLine();

// Adds the installation folder to the PATH line.
void AddPathLine();
