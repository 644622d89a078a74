// Command-line atoms, switches, the usage text and the executable's own path.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The options that differ from their defaults, "|"-separated.
std::string describe(const CommandLineOptions& o) {
  std::string out;
  // Puts the separator only between items, so options left at their defaults give an empty string.
  auto add = [&out](const std::string& item) {
    if (!out.empty()) out += '|';
    out += item;
  };
  // The fixed order of these tests, not the order on the command line, decides the text: "/a /n:X
  // /d:Y" gives "a|d=Y|n=X". An empty string reads the same as one never set, which is why "/n:"
  // is expected to give "".
  if (o.automaticMode) add("a");
  if (!o.installDir.empty()) add("d=" + o.installDir);
  if (!o.productName.empty()) add("n=" + o.productName);
  if (o.uninstallRequested) add("u");
  if (!o.uninstallName.empty()) add("un=" + o.uninstallName);
  if (!o.runOnExit.empty()) add("r=" + o.runOnExit);
  if (!o.batchAddition1.empty()) add("b1=" + o.batchAddition1);
  if (!o.batchAddition2.empty()) add("b2=" + o.batchAddition2);
  if (!o.batchAddition3.empty()) add("b3=" + o.batchAddition3);
  return out;
}

std::string repeat(const std::string& atom, int times) {
  std::string out;
  // The space after each atom lets a caller append "/bogus" as an atom of its own.
  for (int i = 0; i < times; ++i) out += atom + " ";
  return out;
}

// "/d:1 /d:2 ... /d:n"
std::string numberedFolders(int n) {
  std::string out;
  // Numbering the values shows which atom was read last: a later "/d:" replaces the one before it,
  // so "d=19" means that reading stopped after the nineteenth of 25.
  for (int i = 1; i <= n; ++i) out += "/d:" + std::to_string(i) + " ";
  return out;
}

// Each row is parsed once and checked for success, for the exact message and for the options set.
// Rows that fail have their options checked too, since switches in front of the bad atom stay
// applied: "/a x" fails on "x" with "a" already set.
TEST(CommandLine, Switches) {
  struct Case {
    std::string line;
    const char* message;  // null: parsing succeeds
    const char* options;  // describe() of the result
  } cases[] = {
      {"/a /d:\"C:\\My Dir\"", nullptr, "a|d=C:\\My Dir"},
      {"/D:C:\\Tools", nullptr, "d=C:\\Tools"},
      {"/n:\"Say \"\"Hi\"\"\"", nullptr, "n=Say \"Hi\""},
      {"/b1:\"echo `hello`~~dir\"", nullptr, "b1=echo \"hello\"\r\ndir"},
      {"/b2:\"a~~b~~c\" /B3:\"x\"", nullptr, "b2=a\r\nb\r\nc|b3=x"},
      {"/r:program.exe", "Illegal command line atom:\nr:program.exe", ""},
      {"/b1:echo", "Illegal command line atom:\nb1:echo", ""},
      {"/r:\"C:\\Tools\\run me.exe\"", nullptr, "r=C:\\Tools\\run me.exe"},
      {"/R:\"notepad `a b.txt`\"", nullptr, "r=notepad \"a b.txt\""},
      {"/r:\"a~~b\"", nullptr, "r=a~~b"},  // "~~" separates batch commands only
      {"/Uninstall", nullptr, "u"},
      {"/ufoo", nullptr, "u"},
      {"/u:X", nullptr, "u|un=X"},
      {"-U:\"My App\"", nullptr, "u|un=My App"},
      {"x", "Unexpected command line parameter:\nx", ""},
      {"\"/a\"", "Unexpected command line parameter:\n\"/a\"", ""},
      {"/a x", "Unexpected command line parameter:\nx", "a"},
      {"/", nullptr, ""},
      {"- /a", nullptr, "a"},
      {"", nullptr, ""},
      {" \t\r\n ", nullptr, ""},
      {"-a", nullptr, "a"},
      {"/A", nullptr, "a"},
      {"/auto", "Illegal command line atom:\nauto", ""},
      {"/x /a", "Illegal command line atom:\nx", ""},
      {"/a\t/n:X\r\n/d:Y", nullptr, "a|d=Y|n=X"},
      {"/d:\"C:\\A\" /d:\"C:\\B\"", nullptr, "d=C:\\B"},
      {"/d:\"unterminated dir", nullptr, "d=unterminated dir"},
      {"/d:\"C:\\P F\"\\sub", nullptr, "d=\"C:\\P F\"\\sub"},  // quotes not at both ends stay
      {"/d:\"\"", nullptr, ""},
      {"/n:", nullptr, ""},
      // Only 19 atoms are examined; the rest of the line is ignored.
      {repeat("/a", 19) + "/bogus", nullptr, "a"},
      {repeat("/a", 18) + "/bogus", "Illegal command line atom:\nbogus", "a"},
      {numberedFolders(25), nullptr, "d=19"},
      // A whole switch in quotes is the switch with its value quoted.
      {"\"/u:Product Name\"", nullptr, "u|un=Product Name"},
      {"/a \"/U:Product Name\"", nullptr, "a|u|un=Product Name"},
      {"\"/d:C:\\My Dir\"", nullptr, "d=C:\\My Dir"},
      {"\"-n:My App\"", nullptr, "n=My App"},
      {"\"/n:Say \"\"Hi\"\"\"", nullptr, "n=Say \"Hi\""},
      {"\"/r:C:\\Tools\\run me.exe\"", nullptr, "r=C:\\Tools\\run me.exe"},
      {"\"/b1:echo `hi`~~dir\" \"/B3:x\"", nullptr, "b1=echo \"hi\"\r\ndir|b3=x"},
      {"\"/b2:\"", nullptr, ""},
      {"\"/x:1\"", "Illegal command line atom:\nx:\"1\"", ""},
      {"\"/u:A\"B", "Unexpected command line parameter:\n\"/u:A\"B", ""},  // more than one quoted section
      {"\"u:A\"", "Unexpected command line parameter:\n\"u:A\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Fresh options for each row, so that no switch set by one row can show up in the next.
    CommandLineOptions options;
    ParseOutcome outcome = parseAtoms(c.line, options);
    EXPECT_EQ(outcome.ok, c.message == nullptr);
    // A null message has to become "" here, because a std::string can't be compared with a null
    // pointer. It also demands that success leaves the message empty.
    EXPECT_EQ(outcome.message, c.message ? c.message : "");
    EXPECT_EQ(describe(options), c.options);
  }
}

// Unlike parseAtoms, requestedModes goes on past an atom it can't use: /x /a "/u:P" reports both
// modes, though parsing would stop at /x. A plain /a wholly in quotes doesn't count as a switch.
TEST(CommandLine, RequestedModesLookBeyondABadAtom) {
  struct Case {
    const char* line;
    bool automatic, uninstall;
  } cases[] = {
      {"/x /a \"/u:P\"", true, true},
      {"stray -A", true, false},
      {"/bogus /u", false, true},
      {"/d:x /n:y", false, false},
      {"\"/a\"", false, false},
  };
  for (const Case& c : cases) {
    RequestedModes modes = requestedModes(c.line);
    EXPECT_EQ(modes.automatic, c.automatic) << c.line;
    EXPECT_EQ(modes.uninstall, c.uninstall) << c.line;
  }
}

// nextAtom returns the first atom and leaves in its argument what follows, without the white space
// between them. White space inside quotes doesn't end an atom, a doubled quote inside quotes comes
// back as one, and a missing closing quote is added.
TEST(CommandLine, NextAtom) {
  struct Case {
    const char* remaining;
    const char* atom;
    const char* rest;
  } cases[] = {
      {"  abc def", "abc", "def"},
      {"\r\n\tabc", "abc", ""},
      {"\"a b\"c d", "\"a b\"c", "d"},
      {"x\"a b\" y", "x\"a b\"", "y"},
      {"\"a\"\"b\" z", "\"a\"b\"", "z"},
      {"\"open ended", "\"open ended\"", ""},
      {"\"\"", "\"\"", ""},
      {"a\tb", "a", "b"},
      {"", "", ""},
      {"   ", "", ""},
  };
  for (const Case& c : cases) {
    // A copy that nextAtom can shorten; the call has to come before the rest is compared.
    std::string remaining = c.remaining;
    EXPECT_EQ(nextAtom(remaining), c.atom) << c.remaining;
    EXPECT_EQ(remaining, c.rest) << c.remaining;
  }
}

// The program name, quoted or not, is dropped together with the white space around it. The
// switches come back as written, quotes included.
TEST(CommandLine, TailAfterTheProgramName) {
  struct Case {
    const char* line;
    const char* tail;
  } cases[] = {
      {"\"C:\\My Dir\\setup.exe\" /a", "/a"},
      {"C:\\Setup\\setup.exe /a /d:\"x y\"", "/a /d:\"x y\""},
      {"setup.exe", ""},
      {"  setup.exe\t/a", "/a"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandLineTail(c.line), c.tail) << c.line;
}

TEST(CommandLine, UsageText) {
  // The text is compared to the character. Only the first two entries are padded before the tab:
  // "/a" with 18 spaces to 20 characters, and /d:"dir", itself 8 characters, with 8 spaces to 16.
  const std::string expected =
      "Illegal command line atom:\nx\r\n\r\nUsage:\r\n"
      "setup.exe [/a] [/b1:\"commands\"] [/b2:\"commands\"] [/b3:\"commands\"] [/d:\"dir\"] [/n:\"name\"] "
      "[/u:\"name\"] [/r:\"program\"]\r\n\r\n"
      "/a" +
      std::string(18, ' ') +
      "\tAutomatic mode.\r\n"
      "/d:\"dir\"" +
      std::string(8, ' ') +
      "\tOverride installation directory.\r\n"
      "/b1:\"commands\"\tAdd commands to the end of the Pre-Installation Batch.\r\n"
      "/b2:\"commands\"\tAdd commands to the end of the Post-Installation Batch.\r\n"
      "/b3:\"commands\"\tAdd commands to the end of the Installation-Exit Batch.\r\n"
      "/n:\"name\"\tOverride product name.\r\n"
      "/u:\"name\"\tUninstall product by name.\r\n"
      "/r:\"program\"\tRun the specified program after a successful installation.";
  EXPECT_EQ(UsageText("Illegal command line atom:\nx", "setup.exe"), expected);
  // A third argument of true selects the short uninstall form, which lists just /a and /u; without
  // it the full list above is expected.
  EXPECT_EQ(UsageText("Product name required", "Uninstall.exe", true),
            "Product name required\r\n\r\nUsage:\r\nUninstall.exe [/a] /u:\"name\"\r\n\r\n"
            "/a" + std::string(18, ' ') + "\tAutomatic mode.\r\n"
            "/u:\"name\"\tUninstall product by name.");
  // A message with "%" is data, not format.
  EXPECT_EQ(UsageText("100%s", "a.exe").substr(0, 6), "100%s\r");
}

// The first name on the command line wins, even an empty quoted one, and the module name counts
// only when the line is blank. A name without an extension gets ".EXE"; a dot in a folder, as in
// C:\x.y\setup, is no extension.
TEST(CommandLine, OwnPath) {
  // That is 3 characters of drive, 496 of name and 4 of extension. A module name this long gives
  // an empty path, not a shortened one.
  const std::string longName = "C:\\" + std::string(496, 'x') + ".exe";  // 503 characters
  struct Case {
    std::string commandLine, moduleName, expected;
  } cases[] = {
      {"\"C:\\My Dir\\setup\" /a", "C:\\m.exe", "C:\\My Dir\\setup.EXE"},
      {"\"C:\\My Dir\\setup.exe\" /a", "", "C:\\My Dir\\setup.exe"},
      {"C:\\Setup\\setup.exe /a", "", "C:\\Setup\\setup.exe"},
      {"  setup /a", "", "setup.EXE"},
      {"\"C:\\x.y\\setup\"", "", "C:\\x.y\\setup.EXE"},
      {"\"C:\\unterminated\\setup", "", "C:\\unterminated\\setup.EXE"},
      {"\"\" /a", "C:\\m.exe", ""},
      {"", "C:\\Setup\\setup.exe", "C:\\Setup\\setup.exe"},
      {" \t\r\n", "C:\\Setup\\setup", "C:\\Setup\\setup.EXE"},
      {"", "", ""},
      {"", longName, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OwnPathFrom(c.commandLine, c.moduleName), c.expected) << c.commandLine;
  }
}

}  // namespace
