// Unique temporary files and the folders and short names they involve.
#pragma once

#include <string>

// Creates an empty file named SGTxxxx in folder (the temporary folder when
// empty) and returns its name; with an extension, the file is renamed to
// carry it. Empty when no file could be created.
std::string MakeTempFile(const std::string& folder, const std::string& extension);
// An empty SGTxxxx file created in exactly this folder, never elsewhere: a
// file that is to be renamed over one of the folder's files must lie on its
// volume and take on its permissions. Empty (the reason left as the last
// error) when the folder takes no new file.
std::string MakeTempFileIn(const std::string& folder);
// The temporary folder with exactly one trailing backslash ("c:\temp\"
// when the system names none).
std::string TemporaryFolder();
// The 8.3 form of an existing path; the path itself when there is none.
std::string ShortPathName(const std::string& path);
