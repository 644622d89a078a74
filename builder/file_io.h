// Whole-file reading and writing for the builder's commands.
#pragma once

#include <string>

namespace builder {

// False with a message naming the path and the reason.
bool readWholeFile(const std::string& path, std::string* bytes, std::string* error);
bool writeWholeFile(const std::string& path, const std::string& bytes, std::string* error);

}  // namespace builder
