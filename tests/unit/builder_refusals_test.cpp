// What the builder refuses before it packs or while it reads a setup back,
// and what it says: outputs that would replace an input, stubs that cannot
// carry a setup, files too large for the format, values the installer would
// misread, and setups cut short.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "builder/byte_units.h"
#include "builder/file_io.h"
#include "builder/output_check.h"
#include "builder/printf_directives.h"
#include "builder/project.h"
#include "builder/setup_build.h"
#include "builder/setup_extract.h"
#include "builder/setup_inspector.h"
#include "tests/unit/encoder_test_stub.h"

namespace fs = std::filesystem;

namespace {

struct Refusal {
  const char* text;
  const char* message;  // expected in the diagnostics ("" for a project that is accepted)
};

class BuilderRefusals : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vorlune-refusals-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "payload");
    put("payload/a.txt", "alpha");
    put("p.toml", "");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& bytes) {
    std::string error;
    ASSERT_TRUE(builder::writeWholeFile(path(name), bytes, &error)) << error;
  }
  bool read(const std::string& text, builder::Project* p, std::string* error) {
    return builder::readProjectText(text, "p.toml", dir_.string(), p, error);
  }
  // Each case's text, between `head` and `tail`, read as the project: it is
  // accepted, or refused with the case's message in the diagnostics.
  template <std::size_t N>
  void expectProjectOutcomes(const std::string& head, const Refusal (&cases)[N], const std::string& tail = "") {
    for (const Refusal& c : cases) {
      builder::Project p;
      std::string error;
      const std::string text = head + c.text + tail;
      if (*c.message == '\0') {
        EXPECT_TRUE(read(text, &p, &error)) << c.text << error;
        continue;
      }
      EXPECT_FALSE(read(text, &p, &error)) << c.text;
      EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n got: " << error;
    }
  }
  // A built setup of one small file, and its bytes.
  std::string builtSetup() {
    builder::Project p;
    std::string error;
    EXPECT_TRUE(read("[product]\nname = \"A\"\n[[files]]\nsource = \"payload/a.txt\"\n", &p, &error)) << error;
    builder::BuiltSetup built;
    EXPECT_TRUE(builder::buildSetup(p, test_stub::make(), "setup", 1, nullptr, &built, &error)) << error;
    return built.setup;
  }

  fs::path dir_;
};

// Values the installer would misread, refused at their key's position.
TEST_F(BuilderRefusals, ValuesTheInstallerWouldMisread) {
  const char kRegistry[] = "[product]\nname = \"A\"\n[[registry]]\npath = \"HKCU\\\\Software\\\\V\\\\N\"\ntype = \"number\"\n";
  const Refusal cases[] = {
      {"data = \"twelve\"\n", "p.toml:6:8: registry[0].data: \"twelve\" is not a number; type \"number\" needs decimal digits"},
      {"data = \"0x10\"\n", "p.toml:6:8: registry[0].data: \"0x10\" is not a number"},
      {"data = \"4294967296\"\n", "p.toml:6:8: registry[0].data: \"4294967296\" is not a number"},
      {"data = \"12 \"\n", "is not a number"},
      {"data = \"-\"\n", "is not a number"},
      {"data = \"42\"\n", ""},
      {"data = \"-1\"\n", ""},
      {"data = \"+4294967295\"\n", ""},
      {"data = \"\"\n", ""},  // deletes the value
  };
  expectProjectOutcomes(kRegistry, cases);
}

TEST_F(BuilderRefusals, LanguageStringsKeepTheShippedDirectives) {
  const Refusal cases[] = {
      {"10 = \"Not removed: %d\"",
       "p.toml:4:6: languages.English.10: the text has the directives %d where the shipped text has %s; keep the "
       "same ones, in the same order"},
      {"16 = \"Drive %s: is missing\"", "p.toml:4:6: languages.English.16: the text has the directives %s where "
                                        "the shipped text has %c"},
      {"10 = \"Not removed.\"", "the text has the directives none where the shipped text has %s"},
      {"19 = \"%s on %c: but %s %s\"", "the text has the directives %s, %c, %s, %s where the shipped text has %s, %c, %s"},
      {"19 = \"%c %s %s\"", "the text has the directives %c, %s, %s where"},
      {"10 = \"100% %s\"", "the text has the directives % , %s where"},  // a lone "%" starts a directive
      {"10 = \"Not removed (100%%): %s\"", ""},
      {"16 = \"Drive %-3c: is missing\"", ""},  // flags and width do not change the argument
      {"200 = \"%d of our own\"", ""},          // the project's own numbers are its own business
  };
  expectProjectOutcomes("[product]\nname = \"A\"\n[languages.English]\n", cases, "\n");
}

TEST(PrintfDirectives, FoundWithoutFlagsWidthAndPrecision) {
  using V = std::vector<std::string>;
  EXPECT_EQ(builder::printfDirectives("a %s b %d c %%"), (V{"s", "d"}));
  EXPECT_EQ(builder::printfDirectives("%-8.3s %lu %I64d %05x"), (V{"s", "lu", "I64d", "x"}));
  EXPECT_EQ(builder::printfDirectives("%*d"), (V{"*", "d"}));
  EXPECT_EQ(builder::printfDirectives("100%"), (V{"%"}));
  EXPECT_EQ(builder::printfDirectives("50% off"), (V{"o"}));  // as the C formatter reads it: "% o"
  EXPECT_EQ(builder::printfDirectives("100% %s"), (V{"% ", "s"}));
  EXPECT_EQ(builder::directiveList({}), "none");
}

// A file above the format's 1 GiB is refused from its size, at the set's
// source, before a byte of it is read.
TEST_F(BuilderRefusals, FileTooLargeIsToldFromItsSize) {
  put("payload/huge.bin", "");
  fs::resize_file(dir_ / "payload" / "huge.bin", (1ull << 30) + 1);  // sparse: nothing is written
  builder::Project p;
  std::string error;
  EXPECT_FALSE(read("[product]\nname = \"A\"\n[[files]]\nsource = \"payload/*\"\n", &p, &error));
  EXPECT_NE(error.find("p.toml:4:10: files[0]: " + path("payload/huge.bin") +
                       " is 1.0 GiB (1073741825 bytes); a file in a setup may hold at most 1 GiB (1073741824 bytes)"),
            std::string::npos)
      << error;
}

// Page files named and written in UTF-8 open and show in code page 1252;
// a character the page lacks is refused at the key.
TEST_F(BuilderRefusals, PageFilesInUtf8) {
  put("Lizenz M\xC3\xBCller.txt", "\xEF\xBB\xBF" "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
  put("ansi.txt", "Gr\xFC\xDF" "e");
  put("chinese.txt", "\xE4\xB8\xAD");
  builder::Project p;
  std::string error;
  ASSERT_TRUE(read("[product]\nname = \"A\"\n[pages]\nlicense_files = [\"Lizenz M\xC3\xBCller.txt\", \"ansi.txt\"]\n", &p,
                   &error))
      << error;
  ASSERT_EQ(p.settings.LicenseTexts.size(), 2u);
  EXPECT_EQ(p.settings.LicenseTexts[0], "Gr\xFC\xDF" "e \x80");
  EXPECT_EQ(p.settings.LicenseTexts[1], "Gr\xFC\xDF" "e");  // not UTF-8: taken as code page 1252
  EXPECT_FALSE(read("[product]\nname = \"A\"\n[pages]\nreadme_files = [\"chinese.txt\"]\n", &p, &error));
  EXPECT_NE(error.find("p.toml:4:16: pages.readme_files: chinese.txt: character U+4E2D has no code page 1252 form"),
            std::string::npos)
      << error;
}

// Names on this side are UTF-8; one the code page cannot hold is refused
// at the set's source, and a message shows stored texts in UTF-8 again.
TEST_F(BuilderRefusals, NamesOutsideTheCodePage) {
  put("payload/\xE4\xB8\xAD.txt", "x");
  builder::Project p;
  std::string error;
  EXPECT_FALSE(read("[product]\nname = \"A\"\n[[files]]\nsource = \"payload/*.txt\"\n", &p, &error));
  EXPECT_NE(error.find("p.toml:4:10: files[0]: file name \xE4\xB8\xAD.txt: character U+4E2D has no code page 1252 form"),
            std::string::npos)
      << error;
  EXPECT_FALSE(read("[product]\nname = \"A\"\nregistry_key = 'M\xC3\xBCller\\'\n", &p, &error));
  EXPECT_NE(error.find("product.registry_key \"M\xC3\xBCller\\\""), std::string::npos) << error;
}

TEST(ByteUnits, ReadableSizes) {
  EXPECT_EQ(builder::readableBytes(0), "0 bytes");
  EXPECT_EQ(builder::readableBytes(1), "1 byte");
  EXPECT_EQ(builder::readableBytes(1023), "1023 bytes");
  EXPECT_EQ(builder::readableBytes(1536), "1.5 KiB");
  EXPECT_EQ(builder::readableBytes(1ull << 30), "1 GiB");
  EXPECT_EQ(builder::readableBytes(1181116006ull), "1.1 GiB");
}

// Outputs that would replace a file the build reads, or cannot be written.
TEST_F(BuilderRefusals, OutputsThatWouldReplaceAnInput) {
  const std::string stub = path("stub.exe");
  put("stub.exe", test_stub::make());
  put("manual.txt", "m");
  builder::Project p;
  std::string error;
  ASSERT_TRUE(read("[product]\nname = \"A\"\n[pages]\nlicense_files = [\"manual.txt\"]\n[[files]]\nsource = "
                   "\"payload/*\"\n",
                   &p, &error))
      << error;
  std::vector<builder::ProjectInput> inputs = p.inputs;
  inputs.push_back({path("p.toml"), "the project file"});
  inputs.push_back({stub, "the installer stub"});
  fs::create_symlink(dir_ / "p.toml", dir_ / "link.toml");
  fs::create_hard_link(dir_ / "payload" / "a.txt", dir_ / "hard.txt");
  fs::create_directories(dir_ / "out");

  const Refusal cases[] = {
      {"", "no file name for the setup; give -o with a file name"},
      {"p.toml", "refusing to write the setup to @p.toml: that is the project file"},
      {"stub.exe", "that is the installer stub"},
      {"payload/../payload/a.txt", "that is a file of files[0]"},
      {"manual.txt", "that is the file named by pages.license_files"},
      {"link.toml", "that is the project file"},  // through a symbolic link
      {"hard.txt", "that is a file of files[0]"},  // a hard link: the same inode
      {"out", "cannot write the setup to @out: it is a folder; give a file name"},
      {"missing/setup.exe", "the folder @missing does not exist; create it first or choose another -o"},
      {"out/setup.exe", ""},
      {"setup.exe", ""},
  };
  for (const Refusal& c : cases) {
    const std::string output = *c.text ? path(c.text) : "";
    std::string expected = c.message;
    if (const std::size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, dir_.string() + "/");
    const std::string why = builder::outputProblem(output, "the setup", inputs);
    if (expected.empty())
      EXPECT_EQ(why, "") << c.text;
    else
      EXPECT_NE(why.find(expected), std::string::npos) << c.text << "\n got: " << why;
  }
}

TEST_F(BuilderRefusals, StubsThatCannotCarryASetup) {
  EXPECT_EQ(builder::stubProblem("stub.exe", test_stub::make()), "");
  const Refusal cases[] = {
      {"text", "the stub s cannot carry a setup: not an executable: no MZ header; give --stub the vorlune-stub.exe"},
      {"setup", "the stub s cannot carry a setup: the stub already has a .setup section"},
  };
  for (const Refusal& c : cases) {
    const std::string bytes = std::string(c.text) == "setup" ? builtSetup() : std::string("plain text");
    const std::string why = builder::stubProblem("s", bytes);
    EXPECT_NE(why.find(c.message), std::string::npos) << c.text << "\n got: " << why;
  }
}

// A setup cut short is reported as such by inspect (with no word of a
// matching checksum) and by --extract (with no word of a volume).
TEST_F(BuilderRefusals, SetupsCutShort) {
  const std::string setup = builtSetup();
  std::string out, error;
  ASSERT_TRUE(builder::inspectSetup(setup, dir_.string(), false, &out, &error)) << error;
  EXPECT_NE(out.find("ImageChecksumMatches: true"), std::string::npos);
  for (std::size_t cut : {std::size_t{1}, std::size_t{100}, setup.size() / 2}) {
    SCOPED_TRACE(cut);
    const std::string shorter = setup.substr(0, setup.size() - cut);
    out.clear();
    EXPECT_FALSE(builder::inspectSetup(shorter, dir_.string(), false, &out, &error));
    EXPECT_NE(error.find("the setup is truncated: its .setup section ends at byte " + std::to_string(setup.size()) +
                         " but the file has " + std::to_string(shorter.size()) + " bytes (" + std::to_string(cut)),
              std::string::npos)
        << error;
    EXPECT_EQ(out.find("ImageChecksumMatches"), std::string::npos) << out;
    put("cut.exe", shorter);
    builder::ExtractionResult result;
    EXPECT_FALSE(builder::extractSetup(path("cut.exe"), path("x"), &result, &error));
    EXPECT_NE(error.find("the setup is truncated"), std::string::npos) << error;
    EXPECT_EQ(error.find(".ZOR"), std::string::npos) << error;
  }
}

}  // namespace
