// The names a project gives a file's destination and replacement rule, and
// the record values they stand for. The project reader turns names into
// values; inspect turns values back into the same names.
#pragma once

#include <cstdint>

#include "archive/file_record.h"

namespace builder {

struct KindName {
  const char* name;
  std::int32_t kind;
  std::int32_t flags;
};

// Destinations a set may name; see docs/project-file.md.
inline constexpr KindName kDestinations[] = {
    {"install", 0, 0},
    {"shared", 1, 0},
    {"folder", 2, 0},
    {"fonts", 4, 0},
    {"install-with-shortcut", 5, 0},
    {"system", 6, 0},
    {"system-com-server", 7, 0},
    {"system-type-library", 8, 0},
    {"install-versioned", 9, 0},
    {"data", 0, kFileInDataFolder},
};

struct RuleName {
  const char* name;
  std::int32_t bits;
};

inline constexpr RuleName kRules[] = {
    {"always", 0}, {"never", 4}, {"if-exists", 8}, {"if-missing", 12}, {"unless-newer", 16},
};

// The other FileFlags bits by name.
struct FileFlagName {
  const char* name;
  std::int32_t bit;
};

inline constexpr FileFlagName kFileFlagNames[] = {
    {"desktop-shortcut", kFileDesktopShortcut},
    {"start-menu-shortcut", kFileStartMenuShortcut},
    {"shared", kFileShared},
    {"in-data-folder", kFileInDataFolder},
};

}  // namespace builder
