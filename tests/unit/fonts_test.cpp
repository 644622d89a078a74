// Registering installed fonts.
#include "actions/fonts.h"

#include "actions/install_file.h"
#include "tests/unit/actions_fixture.h"

namespace {

class Fonts : public ActionsTest {};

TEST_F(Fonts, RegisterWritesTheKeyLoadsTheResourceAndLists) {
  // The last argument is the Shared flag. A shared font is registered like any other but left out
  // of fontList, the list of fonts to take back at uninstall.
  RegisterFont("Demo Sans (TrueType)", "DemoSans.ttf", false);
  RegisterFont("Shared Serif (TrueType)", "Shared.ttf", true);
  std::string data;
  ASSERT_TRUE(fake::regValue("HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", "Demo Sans (TrueType)",
                             nullptr, &data));
  // 12 characters and the closing NUL make 13: the registry data is stored with its terminator, so
  // the comparison needs an explicit length.
  EXPECT_EQ(data, std::string("DemoSans.ttf\0", 13));
  EXPECT_EQ(fontList, "\"Demo Sans (TrueType)\" \"DemoSans.ttf\" ");
  EXPECT_TRUE(fontInstalled);
  const auto& calls = fake::systemCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "addFontResource DemoSans.ttf"), calls.end());
}

// A reinstallation continues the previous list; a font written again is not
// listed twice.
TEST_F(Fonts, AFontAlreadyListedIsNotListedAgain) {
  // The entry as an earlier installation left it. Each entry is the quoted font name and file name
  // followed by a blank, so new ones can simply be added at the end.
  fontList = "\"Demo Sans (TrueType)\" \"DemoSans.ttf\" ";
  RegisterFont("Demo Sans (TrueType)", "DemoSans.ttf", false);
  RegisterFont("Demo Serif (TrueType)", "DemoSerif.ttf", false);
  EXPECT_EQ(fontList, "\"Demo Sans (TrueType)\" \"DemoSans.ttf\" \"Demo Serif (TrueType)\" \"DemoSerif.ttf\" ");
}

// The file rules reach RegisterFont through their service table with the
// file's Shared flag: a shared font stays registered after an uninstall.
TEST_F(Fonts, WrittenFontHookKeepsSharedFontsOutOfTheList) {
  // A null pointer would crash the calls below, so the test stops here if the fixture has not set
  // the hook.
  ASSERT_NE(installFileServices.registerFont, nullptr);
  // The hook is given the full path, but the registry and the list get the bare file name.
  installFileServices.registerFont("C:\\Windows\\Fonts\\Own.ttf", "Own (TrueType)", false, false);
  installFileServices.registerFont("C:\\Windows\\Fonts\\Common.ttf", "Common (TrueType)", true, false);
  EXPECT_EQ(fontList, "\"Own (TrueType)\" \"Own.ttf\" ");
  std::string data;
  ASSERT_TRUE(fake::regValue("HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", "Common (TrueType)",
                             nullptr, &data));
  EXPECT_EQ(data, std::string("Common.ttf\0", 11));
}

// Platform 1 keeps its fonts under "Windows", other systems under "Windows NT". The path comes
// without the root key.
TEST_F(Fonts, NinetyFivePlatformUsesTheWindowsKey) {
  fake::machine().os.platformId = 1;
  fake::machine().os.major = 4;
  EXPECT_EQ(FontsKeyPath(), "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts");
}

}  // namespace
