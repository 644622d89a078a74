// Unique temporary files and the folders and short names they involve.
#pragma once

#include <string>

#include "sg_core/disk_file.h"

// Creates an empty file named SGTxxxx in folder (the temporary folder when
// empty) and returns its name; with an extension, the file is renamed to
// carry it. Empty when no file could be created.
std::string MakeTempFile(const std::string& folder, const std::string& extension);
// Opens a new file SGTxxxx.tmp in exactly this folder, never elsewhere,
// for reading and writing (file.path is its name): a file that is to be
// renamed over one of the folder's files must lie on its volume and take on
// its permissions. The name is found by creating the file, so the one open
// that makes it is also the one that writes it.
FileError OpenTempFileIn(DiskFile& file, const std::string& folder);
// The temporary folder with exactly one trailing backslash ("c:\temp\"
// when the system names none).
std::string TemporaryFolder();
// The 8.3 form of an existing path; the path itself when there is none.
std::string ShortPathName(const std::string& path);
