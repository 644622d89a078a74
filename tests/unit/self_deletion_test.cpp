// The self-deletion batch names every legal folder exactly as the command
// processor reads a batch file: inside quotes & ^ ( ) and blanks are plain
// characters, "%%" is one percent sign, and "!" is plain with delayed
// expansion off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uninstall/self_deletion.h"

#include "platform/fake/fake.h"

namespace {

// The quoted arguments of a batch line as the command processor reads
// them: "%%" becomes "%"; a single "%" (which would start a variable
// reference) sets *lonePercent.
std::vector<std::string> quotedArguments(const std::string& line, bool* lonePercent) {
  std::vector<std::string> arguments;
  *lonePercent = false;
  std::string::size_type at = 0;
  while ((at = line.find('"', at)) != std::string::npos) {
    const std::string::size_type end = line.find('"', at + 1);
    if (end == std::string::npos) break;
    std::string argument;
    for (std::string::size_type i = at + 1; i < end; ++i) {
      if (line[i] == '%') {
        if (i + 1 < end && line[i + 1] == '%') ++i;
        else *lonePercent = true;
      }
      argument += line[i];
    }
    arguments.push_back(argument);
    at = end + 1;
  }
  return arguments;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::string::size_type at = 0, end;
  while ((end = text.find("\r\n", at)) != std::string::npos) {
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  EXPECT_EQ(at, text.size()) << "the text ends with a line break";
  return out;
}

TEST(SelfDeletionNames, EveryLegalFolderNameIsQuotedAndEscaped) {
  const char* const folders[] = {
      "C:\\Program Files\\Demo",
      "C:\\Tools 100%\\Demo",
      "C:\\Tools 100% & (x) ^!\\Demo",
      "C:\\A & B\\Demo",
      "C:\\x^y\\Demo",
      "C:\\(x86) (y)\\Demo",
      "C:\\Hi!\\Demo!",
      "C:\\%PATH%\\Demo",    // would otherwise expand to the search path
      "C:\\50%% off\\Demo",  // already doubled: stays as written
      "C:\\a;b,c=d\\Demo",
  };
  for (const std::string folder : folders) {
    SCOPED_TRACE(folder);
    const std::string exe = folder + "\\Data\\Uninstall.exe";
    const std::string batch = "C:\\Temp\\SGT1.bat";
    const std::vector<std::string> text = lines(selfDeletionBatch(exe, folder, "Data", batch));
    ASSERT_EQ(text.size(), 6u);
    const std::vector<std::string> prefixes = {":Repeat", "del \"", "if exist \"", "rd \"", "rd \"", "del \""};
    const std::vector<std::vector<std::string>> expected = {
        {}, {exe}, {exe}, {folder + "\\Data"}, {folder}, {batch}};
    for (std::size_t i = 0; i < text.size(); ++i) {
      EXPECT_EQ(text[i].compare(0, prefixes[i].size(), prefixes[i]), 0) << text[i];
      bool lone = false;
      EXPECT_EQ(quotedArguments(text[i], &lone), expected[i]) << text[i];
      EXPECT_FALSE(lone) << text[i];
    }
    EXPECT_EQ(text[2].substr(text[2].size() - 12), " goto Repeat");
  }
}

// The processor reads the batch in the OEM code page (the fake's turns
// 0xFC into 0x81 and 0xE9 into 0x82 and has no o tilde, 0xF5): every path
// is converted, or named by its short name when it has no OEM form.
TEST(SelfDeletionNames, PathsAreWrittenInTheOemCodePage) {
  struct Case {
    const char* folder;
    const char* shortFolder;  // the 8.3 form of the folder; nullptr: none set
    const char* written;      // the folder as the batch holds it
  } cases[] = {
      {"C:\\Tools M\xFCller \xE9\\Demo", nullptr, "C:\\Tools M\x81ller \x82\\Demo"},
      {"C:\\Tools Caf\xF5\\Demo", "C:\\TOOLSC~1\\Demo", "C:\\TOOLSC~1\\Demo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    fake::reset();
    const std::string folder = c.folder, exe = folder + "\\Data\\Uninstall.exe";
    const std::string batch = "C:\\Temp\\M\xFCller\\SGT1.bat";
    fake::putFile(exe, "MZ");
    fake::putFile(batch, "");
    const std::string written = c.written;
    if (c.shortFolder) {
      for (const std::string tail : {"", "\\Data", "\\Data\\Uninstall.exe"})
        fake::setShortName(folder + tail, c.shortFolder + tail);
    }
    const std::vector<std::string> text = lines(selfDeletionBatch(exe, folder, "Data", batch));
    const std::vector<std::vector<std::string>> expected = {{},
                                                            {written + "\\Data\\Uninstall.exe"},
                                                            {written + "\\Data\\Uninstall.exe"},
                                                            {written + "\\Data"},
                                                            {written},
                                                            {"C:\\Temp\\M\x81ller\\SGT1.bat"}};
    ASSERT_EQ(text.size(), expected.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      bool lone = false;
      EXPECT_EQ(quotedArguments(text[i], &lone), expected[i]) << text[i];
    }
  }
}

TEST(SelfDeletionNames, TheProcessorRunsWithoutDelayedExpansionAndKeepsTheBatchQuoted) {
  EXPECT_EQ(selfDeletionCommandLine("C:\\Windows\\system32\\cmd.exe", "C:\\Users\\A & B (x)\\Temp\\SGT1.bat"),
            "\"C:\\Windows\\system32\\cmd.exe\" /v:off /c \"\"C:\\Users\\A & B (x)\\Temp\\SGT1.bat\"\"");
}

}  // namespace
