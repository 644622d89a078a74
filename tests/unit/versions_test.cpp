// Version texts: normalising an installed file's FileVersion and comparing
// two versions.
#include <gtest/gtest.h>

#include "actions/versions.h"
#include "platform/fake/fake.h"

namespace {

int sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

TEST(CompareVersions, OrdersNumbersAndSuffixes) {
  const struct {
    const char* a;
    const char* b;
    int expected;  // sign of the result
  } cases[] = {
      {"2.0", "10.0", -1},   // numbers, not text
      {"1.2.1", "1.2", 1},   // the longer list wins
      {"1.2", "1.2.1", -1},
      {"1.2b", "1.2a", 1},   // suffix letters
      {"1.2b", "1.2B", 0},   // in either case: installed versions read back upper-cased
      {"1.2", "1.2a", -1},   // no suffix counts as 0
      {"1.02", "1.2", 0},
      {"1.2", "1.2", 0},
      {".5", "0.5", 0},      // a leading dot adds 0
      {"1..2", "1.2", 0},    // later empty components add nothing
      {"v3", "3", 1},        // a letter is a suffix wherever it stands
      {"1a2", "1.2", 1},     // and ends a run of digits
      {"", "", 0},
      {"1", "", 1},
      {"0000000001.0000000002", "1.2", 0},
      {"99999999999999999999999", "1", 1},  // saturates, never wraps
  };
  for (const auto& c : cases) EXPECT_EQ(sign(CompareVersions(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
}

TEST(CompareVersions, FirstDifferenceIsTheResult) {
  EXPECT_EQ(CompareVersions("1.7", "1.2"), 5);
  EXPECT_EQ(CompareVersions("3", "1.9.9"), 2);
}

TEST(NormalizeVersionText, PadsEveryComponentToTenCharacters) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"1, 2, 3, 4", "0000000001.0000000002.0000000003.0000000004"},
      {"1..2", "0000000001.0000000000.0000000002"},
      {"2.0b", "0000000002.000000000B"},
      {" 1 .\t2\r\n", "0000000001.0000000002"},
      {"12345678901.1", "12345678901.0000000001"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeVersionText(c.in), c.out) << c.in;
}

TEST(InstalledFileVersion, ReadsTheFileVersionText) {
  fake::putFile("C:\\lib.dll", "x");
  EXPECT_EQ(InstalledFileVersion("C:\\lib.dll"), "");
  fake::setFileVersion("C:\\lib.dll", 0, 0, {{"FileVersion", "5, 1"}});
  EXPECT_EQ(InstalledFileVersion("C:\\lib.dll"), "0000000005.0000000001");
  EXPECT_EQ(InstalledFileVersion("C:\\missing.dll"), "");
  // Installed, 1..2 reads as 1.0.2; as a new version it is 1 and 2 only.
  fake::setFileVersion("C:\\lib.dll", 0, 0, {{"FileVersion", "1..2"}});
  EXPECT_GT(CompareVersions("1..2", InstalledFileVersion("C:\\lib.dll")), 0);
}

}  // namespace
