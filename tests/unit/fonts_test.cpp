// Registering installed fonts.
#include "actions/fonts.h"

#include "tests/unit/actions_fixture.h"

namespace {

class Fonts : public ActionsTest {};

TEST_F(Fonts, RegisterWritesTheKeyLoadsTheResourceAndLists) {
  RegisterFont("Demo Sans (TrueType)", "DemoSans.ttf", false);
  RegisterFont("Shared Serif (TrueType)", "Shared.ttf", true);
  std::string data;
  ASSERT_TRUE(fake::regValue("HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", "Demo Sans (TrueType)",
                             nullptr, &data));
  EXPECT_EQ(data, "DemoSans.ttf");
  EXPECT_EQ(fontList, "\"Demo Sans (TrueType)\" \"DemoSans.ttf\" ");
  EXPECT_TRUE(fontInstalled);
  const auto& calls = fake::systemCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "addFontResource DemoSans.ttf"), calls.end());
}

TEST_F(Fonts, NinetyFivePlatformUsesTheWindowsKey) {
  fake::machine().os.platformId = 1;
  fake::machine().os.major = 4;
  EXPECT_EQ(FontsKeyPath(), "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts");
}

}  // namespace
