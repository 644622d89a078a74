/*
 * Checks how a stored language string becomes the text on screen: LanguageString picks it by
 * number and current language and replaces its placeholders, and FillText puts values into its %
 * conversions. In both, text that was put in is not expanded again.
 */
#include <gtest/gtest.h>

#include "tests/unit/ui_test_support.h"

namespace {

class LanguageStringTest : public testing::Test {
 protected:
  void SetUp() override { uitest::freshRun(); }
};

TEST_F(LanguageStringTest, OutsideTheTableIsEmpty) {
  EXPECT_EQ(LanguageString(7), "en7");
  EXPECT_EQ(LanguageString(-1), "");
  EXPECT_EQ(LanguageString(100), "");
  // The table has no language 3, so even a valid string number gives an empty text.
  settings.Languages.currentLanguage = 3;
  EXPECT_EQ(LanguageString(7), "");
}

TEST_F(LanguageStringTest, ReplacesPlaceholdersOnceInTheStoredText) {
  productName = "Tool <product>";
  settings.ProductDescription = "the tool";
  settings.Languages.LanguageStrings[5][0] = "Install <product> (<DESCRIPTION>)";
  EXPECT_EQ(LanguageString(5), "Install Tool <product> (the tool)");
  // The stored text now holds the expansion; a second lookup leaves the
  // "<product>" that came in with the product name alone.
  EXPECT_EQ(settings.Languages.LanguageStrings[5][0], "Install Tool <product> (the tool)");
  EXPECT_EQ(LanguageString(5), "Install Tool <product> (the tool)");
}

TEST_F(LanguageStringTest, EachLanguageIsExpandedOnItsOwn) {
  uitest::useLanguages({"English", "Deutsch"}, {"en", "de"});
  productName = "P";
  settings.Languages.LanguageStrings[5] = {"<product> en", "<product> de"};
  // This lookup expands the English text alone; the German one must still be expanded at its own
  // first use.
  EXPECT_EQ(LanguageString(5), "P en");
  settings.Languages.currentLanguage = 1;
  EXPECT_EQ(LanguageString(5), "P de");
}

TEST(FillTextTest, FillsConversionsInOrder) {
  // Widths and size prefixes are skipped without effect, so "%5s" gives "a" with no padding.
  // Conversions left over when the values run out stay in the text.
  struct Case {
    const char* pattern;
    std::vector<std::string> values;
    const char* expected;
  } cases[] = {
      {"no drive %c:", {"D"}, "no drive D:"},
      {"need %s on %c:, free %s", {"1.00 MB", "C", "12 bytes"}, "need 1.00 MB on C:, free 12 bytes"},
      {"100%% sure %s", {"x"}, "100% sure x"},
      {"%s and %s", {"one"}, "one and %s"},  // nothing read past the values
      {"%5s|%-3d|%I64d", {"a", "b", "c"}, "a|b|c"},
      {"trailing %", {"x"}, "trailing %"},
      {"%y stays", {"x"}, "%y stays"},
      {"%s", {"%s"}, "%s"},  // a value is not read again
  };
  for (const Case& c : cases) EXPECT_EQ(FillText(c.pattern, c.values), c.expected) << c.pattern;
}

}  // namespace
