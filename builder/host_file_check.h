// A command-line check that a file exists, through the host's file names.
// CLI11's own ExistingFile reads the name in the ANSI code page on Windows,
// where the builder's arguments are UTF-8 (windows_main.cpp), so it would
// call a project in a folder named with letters beyond ASCII missing.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>
#include <system_error>

#include "builder/host_files.h"

namespace builder {

inline CLI::Validator existingHostFile() {
  return CLI::Validator(
      [](std::string& name) -> std::string {
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::status(hostPath(name), ec);
        if (ec || !std::filesystem::exists(status)) return "File does not exist: " + name;
        if (std::filesystem::is_directory(status)) return "File is actually a directory: " + name;
        return "";
      },
      "FILE");
}

}  // namespace builder
