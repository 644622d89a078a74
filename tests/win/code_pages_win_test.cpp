// ANSI to OEM text against the real system (under Wine the harness fixes
// the locale: ANSI 1252, OEM 437, as on a US Windows).
#include <gtest/gtest.h>

#include <string>

#include "platform/system.h"

namespace {

TEST(CodePages, AnsiToOemIsExactOrRefused) {
  const std::string kUnchanged = "\x01";  // marks an `out` the call must not touch
  struct Case {
    const char* label;
    std::string ansi;
    bool converted;
    std::string oem;
  } cases[] = {
      {"empty", "", true, ""},
      {"ASCII stays", "C:\\Tools 100% & (x) ^!", true, "C:\\Tools 100% & (x) ^!"},
      {"letters move to their OEM bytes", "M\xFCller Stra\xDF" "e \xE9", true, "M\x81ller Stra\xE1" "e \x82"},
      // OEM 437 has no o tilde: a best-fit "o" would name another file.
      {"a look-alike is refused", "Caf\xF5", false, kUnchanged},
      {"no OEM form at all", "Euro \x80", false, kUnchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string out = kUnchanged;
    EXPECT_EQ(plat::ansiToOem(c.ansi, &out), c.converted);
    EXPECT_EQ(out, c.oem);
  }
}

}  // namespace
