// Unique temporary files and the folders and short names they involve.
#pragma once

#include <string>

// Creates an empty file named SGTxxxx in folder (the temporary folder when
// empty) and returns its name; with an extension, the file is renamed to
// carry it. Empty when no file could be created.
std::string MakeTempFile(const std::string& folder, const std::string& extension);
// The temporary folder with exactly one trailing backslash ("c:\temp\"
// when the system names none).
std::string TemporaryFolder();
// The 8.3 form of an existing path; the path itself when there is none.
std::string ShortPathName(const std::string& path);
