// Whole-file reading and writing for the builder's commands.
#pragma once

#include <string>
#include <vector>

namespace builder {

// False with a message naming the path and the reason.
bool readWholeFile(const std::string& path, std::string* bytes, std::string* error);
bool writeWholeFile(const std::string& path, const std::string& bytes, std::string* error);

// Writes `bytes` to folder/parts[0]/.../parts[n-1], creating the folders
// on the way, without ever leaving `folder`: every part below it is opened
// relative to its parent and never through a symbolic link, so a link
// already there (or one put there while the writing runs) cannot redirect
// the write. An existing plain file is replaced, not written through, so a
// hard link to a file elsewhere keeps that file's bytes. `parts` are plain
// names (extractionParts). False with the reason, naming the part, for a
// part that is a link, a file where a folder is needed, a folder or other
// non-file where the file goes, or a failing system call.
bool writeFileBelow(const std::string& folder, const std::vector<std::string>& parts, const std::string& bytes,
                    std::string* reason);

}  // namespace builder
