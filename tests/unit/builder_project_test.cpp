// The project-file reader: what it accepts, what it refuses and with which
// message, and a full project built into a setup and read back.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "archive/flags.h"
#include "builder/ansi_text.h"
#include "builder/file_io.h"
#include "builder/languages/shipped_languages.h"
#include "builder/pe_version.h"
#include "builder/project.h"
#include "builder/setup_build.h"
#include "builder/setup_inspector.h"
#include "tests/unit/encoder_test_stub.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own folder of payload files and two helpers, one to write files and one to
// read a project text against that folder. The tests that only need built-in tables or byte
// strings use plain TEST instead and touch no disk.
class ProjectDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vorlune-project-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "payload" / "sub" / "deeper");
    put("payload/a.txt", "alpha");
    put("payload/sub/b.txt", "bravo bravo");
    put("payload/sub/deeper/c.dat", std::string(5000, 'c'));
    put("license.txt", "License line 1\nline 2\n");
    put("readme.txt", "Readme");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // ASSERT_TRUE returns from this helper only, not from the test that called it, so a failed write
  // marks the test as failed while its body keeps running. Names are relative to dir_ and use
  // forward slashes.
  void put(const std::string& name, const std::string& bytes) {
    std::string error;
    ASSERT_TRUE(builder::writeWholeFile((dir_ / name).string(), bytes, &error)) << error;
  }
  // The text comes from memory: "p.toml" is just the name that appears in front of the
  // diagnostics, and no such file is written. dir_ is the folder against which sources and page
  // files in the project are looked up.
  bool read(const std::string& text, builder::Project* p, std::string* error) {
    return builder::readProjectText(text, "p.toml", dir_.string(), p, error);
  }

  fs::path dir_;
};

const char kName[] = "[product]\nname = \"Demo\"\n";

// The message is searched for as a part of the diagnostics, so a case can leave out the place or
// the end of a long sentence.
struct BadCase {
  const char* text;
  const char* message;  // expected in the diagnostics, with line and column
};

// Lines and columns count from 1. An unknown key is reported where the key starts, a wrong value
// where the value starts: in "name = 5" the value is at column 8. A bad list entry can be placed
// at the entry itself, as "Windows12" at column 13, just after the bracket at column 12, while a
// missing license file is placed at the bracket, column 17.
TEST_F(ProjectDir, BadInputsAreRefusedWithPlaceAndReason) {
  const BadCase cases[] = {
      {"bogus = 1\n[product]\nname = \"A\"\n", "p.toml:1:1: unknown key 'bogus' at the top level"},
      {"[product]\nname = 5\n", "p.toml:2:8: product.name must be a string, not an integer"},
      {"[product]\nname = \"A\"\nnmae = \"B\"\n", "p.toml:3:1: unknown key 'nmae' in [product]"},
      {"[product]\nname = \"A\"\n[flags]\nPackedDta = true\n", "p.toml:4:1: unknown key 'PackedDta' in [flags]"},
      {"[product]\nname = \"A\"\n[flags]\nPackedData = 1\n",
       "p.toml:4:14: flags.PackedData must be true or false, not an integer"},
      {"[product]\nname = \"A\"\n[system]\nphase_delay = 10000\n",
       "p.toml:4:15: system.phase_delay must be between 0 and 9999"},
      {"[product]\nname = \"A\"\n[system]\nexcluded = [\"Windows12\"]\n",
       "p.toml:4:13: system.excluded: not a system name"},
      {"[product]\nname = \"A\"\n[window]\npicture_size = 101\n",
       "p.toml:4:16: window.picture_size must be between 0 and 100"},
      {"[product]\nname = \"A\"\n[window]\ntitle_color = \"red\"\n",
       "p.toml:4:15: window.title_color: \"red\" is not a colour"},
      {"[product]\nname = \"A\" x\n", "p.toml:2:12:"},
      {"[product]\nname = \"\xE4\xB8\xAD\"\n", "p.toml:2:8: product.name: character U+4E2D has no code page 1252 form"},
      {"[product]\nname = \"A\"\n[[files]]\nsource = \"nothing/*.txt\"\n",
       "p.toml:4:10: files[0]: \"nothing/*.txt\" matches no file"},
      {"[product]\nname = \"A\"\n[[files]]\nsource = \"payload/*.txt\"\ndestination = \"moon\"\n",
       "p.toml:5:15: files[0].destination: \"moon\" is not one of"},
      {"[product]\nname = \"A\"\n[[files]]\nsource = \"payload/**\"\nrename = \"x.txt\"\n",
       "rename needs a set of exactly one file, this one has 3"},
      {"[product]\nname = \"A\"\n[[files]]\nsource = \"payload/a.txt\"\nversion = \"1.0\"\n",
       "version is only used for the system and install-versioned destinations"},
      {"[product]\nname = \"A\"\n[[files]]\nsource = \"payload/a.txt\"\nfolder = 3\n",
       "p.toml:5:10: files[0].folder must be a string, not an integer"},
      {"[product]\nname = \"A\"\n[pages]\nlicense_files = [\"missing.txt\"]\n",
       "p.toml:4:17: pages.license_files: cannot open"},
      {"[product]\nname = \"A\"\n[languages]\ninclude = [\"Klingon\"]\n",
       "p.toml:4:11: languages.include: \"Klingon\" is neither shipped"},
      {"[product]\nname = \"A\"\n[languages.English]\nabc = \"x\"\n",
       "p.toml:4:1: languages.English: 'abc' is not a string number"},
      {"[product]\nname = \"A\"\n[languages.Deutsch]\n1 = \"x\"\n",
       "[languages.Deutsch] is not listed in languages.include"},
      {"[product]\nname = \"A\"\nmaster_product = \"B\"\n", "settings: MasterProduct"},
      {"[product]\nname = \"A\"\n[[deletions]]\npattern = \"~~THE END~~\"\n", "ends the list in the setup"},
      {"[product]\nname = \"A\"\n[[deletions]]\npattern = \"*.tmp\"\nwhen = \"size-is\"\nvalue = \"big\"\n",
       "value must be a size in bytes"},
      {"[product]\nname = \"A\"\n[[close_windows]]\nclass = \"~~THE~END~~\"\n", "ends the list in the setup"},
      {"[product]\nname = \"A\"\n[[firewall]]\nname = \"x\"\n", "needs either a port or a program"},
      {"[product]\nname = \"A\"\n[[firewall]]\nport = 80\nname = \"a;b\"\n", "must not contain ';'"},
      {"[product]\nname = \"A\"\n[volumes]\nvolume_max_size = \"lots\"\n", "is not a byte count"},
      {"[product]\nname = \"A\"\n[uninstall]\nuninstaller_time = 2024-01-01T00:00:00Z\n",
       "without a time zone"},
      {"[folders]\ninstall = \"x\"\n", "p.toml: product.name is required"},
      {"[product]\nname = \"A\"\n[[registry]]\npath = \"Software\\\\Vendor\\\\X\"\n",
       "registry[0].path must begin with HKLM\\, HKCU\\"},
      {"[product]\nname = \"A\"\n[folders]\ninstall_dir_value = \"HKEY_CURRENT_USER\\\\X\\\\Y\"\n",
       "folders.install_dir_value must begin with"},
  };
  // Each case starts with a new Project and an empty error text, so nothing from an earlier case
  // can satisfy the search. EXPECT rather than ASSERT lets the remaining cases run after one
  // fails.
  for (const BadCase& c : cases) {
    builder::Project p;
    std::string error;
    EXPECT_FALSE(read(c.text, &p, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n got: " << error;
  }
}

// Registry names with an empty part would make the installer open, and the
// uninstaller delete, the key above the one meant (all of "Software\Vendor"
// for "Vendor\", a root key for "\"). TOML literal strings keep the
// backslashes as written.
TEST_F(ProjectDir, RegistryNamesWithEmptyPartsAreRefused) {
  // Cases that begin with a bare key fall into this [product] table; those that begin with a
  // header open a table of their own.
  const std::string product = "[product]\nname = \"A\"\n";
  // The C++ escapes halve the backslashes, so '\\' here is a single one in the project. A value
  // path divides at its last backslash: 'HKCU\Software\\Vendor\Count' has the value name Count and
  // a key path with the doubled backslash inside. The path written as '\HKCU\Vendor\\' is quoted
  // in the message without its leading backslash, so the check is expected to treat both spellings
  // alike.
  const BadCase cases[] = {
      {"registry_key = '\\'", "product.registry_key \"\\\" is a lone backslash"},
      {"registry_key = 'Vendor\\'", "product.registry_key \"Vendor\\\" ends with a backslash"},
      {"registry_key = '\\Vendor\\Product'", "product.registry_key \"\\Vendor\\Product\" begins with a backslash"},
      {"registry_key = 'Vendor\\\\Product'", "product.registry_key \"Vendor\\\\Product\" has two backslashes in a row"},
      {"uninstall_key = 'Vendor\\'", "product.uninstall_key \"Vendor\\\" ends with a backslash"},
      {"uninstall_key = '\\'", "product.uninstall_key \"\\\" is a lone backslash"},
      {"master_product = 'Vendor\\'", "product.master_product \"Vendor\\\" ends with a backslash"},
      // Value paths: root\key\value, the key required and whole.
      {"[[registry]]\npath = 'HKCU\\Software\\\\Vendor\\Count'",
       "registry[0].path \"HKCU\\Software\\\\Vendor\\Count\" has a key path that has two backslashes in a row"},
      {"[[registry]]\npath = 'HKCU\\\\Count'", "registry[0].path \"HKCU\\\\Count\" names no key below the root key"},
      {"[[registry]]\npath = 'HKLM\\Count'", "registry[0].path \"HKLM\\Count\" names no key below the root key"},
      {"[[registry]]\npath = 'HKLM\\'", "registry[0].path \"HKLM\\\" names no key below the root key"},
      {"[[registry]]\npath = '\\HKCU\\Vendor\\\\'",
       "registry[0].path \"HKCU\\Vendor\\\\\" has a key path that ends with a backslash"},
      {"[folders]\ninstall_dir_value = 'HKLM\\Software\\\\Folder'",
       "folders.install_dir_value \"HKLM\\Software\\\\Folder\" has a key path that ends with a backslash"},
      {"[folders]\ninstall_dir_value = 'HKLM\\\\Folder'",
       "folders.install_dir_value \"HKLM\\\\Folder\" names no key below the root key"},
      // Association keys below HKEY_CLASSES_ROOT.
      {"[[associations]]\nextension = '\\'", "associations[0].extension \"\\\" is a lone backslash"},
      {"[[associations]]\nextension = '.cfx\\'", "associations[0].extension \".cfx\\\" ends with a backslash"},
      {"[[associations]]\nextension = '.cfx'\ntype_name = '!'",
       "associations[0].type_name \"!\" names no type after \"!\""},
      {"[[associations]]\nextension = '.cfx'\ntype_name = 'Vendor\\'",
       "associations[0].type_name \"Vendor\\\" ends with a backslash"},
      {"[[associations]]\nextension = '.cfx'\ntype_name = '!\\Doc'",
       "associations[0].type_name \"!\\Doc\" begins with a backslash"},
      {"[[associations]]\nextension = '.cfx'\nverb = 'open\\'",
       "associations[0].verb \"open\\\" ends with a backslash"},
  };
  for (const BadCase& c : cases) {
    builder::Project p;
    std::string error;
    // The cases carry no final line break, unlike those of the other tables, so one is added here.
    const std::string text = product + c.text + "\n";
    EXPECT_FALSE(read(text, &p, &error)) << text;
    EXPECT_NE(error.find(c.message), std::string::npos) << text << "\n got: " << error;
  }
}

// What projects already write keeps working: a full path with or without its
// leading backslash (stored with it), a key's default value ("key\"), a bare
// value name, a "!" type name, nested key names.
TEST_F(ProjectDir, WholeRegistryNamesAreKept) {
  // A raw string, so the backslashes reach the reader exactly as they stand here. The single
  // quotes are needed too: in a double-quoted TOML string a backslash would start an escape.
  const char text[] = R"([product]
name = "A"
registry_key = 'Vendor\Product'
uninstall_key = 'Vendor Product'
[folders]
install_dir_value = '\HKLM\Software\Vendor\Folder'
[[registry]]
path = 'HKCU\Software\Vendor\'
data = "default"
[[registry]]
path = 'Comments'
data = "a value of the uninstall record"
[[registry]]
path = '\HKCR\Vendor.Doc\Plain'
data = "x"
[[associations]]
extension = '.cfx'
type_name = '!Vendor.Doc'
verb = 'open'
)";
  builder::Project p;
  std::string error;
  ASSERT_TRUE(read(text, &p, &error)) << error;
  const Settings& s = p.settings;
  EXPECT_EQ(s.ProductRegistry, "Vendor\\Product");
  EXPECT_EQ(s.InstallDirValue, "\\HKLM\\Software\\Vendor\\Folder");
  // An ASSERT, because the lines below index the list and must not run on a shorter one. The first
  // path gains a leading backslash and keeps its final one, which leaves the value name empty; the
  // third already has the leading one and must not get a second; "Comments" has no key and stays
  // bare.
  ASSERT_EQ(s.RegistryEntries.size(), 3u);
  EXPECT_EQ(s.RegistryEntries[0].ValuePath, "\\HKCU\\Software\\Vendor\\");
  EXPECT_EQ(s.RegistryEntries[1].ValuePath, "Comments");
  EXPECT_EQ(s.RegistryEntries[2].ValuePath, "\\HKCR\\Vendor.Doc\\Plain");
  EXPECT_EQ(s.FileAssociations.at(0).TypeName, "!Vendor.Doc");
}

// The installer shrinks a text a point at a time from its size: an infinite,
// undefined or huge factor would never finish, a negative one means nothing.
TEST_F(ProjectDir, TextSizesOutsideZeroToTwentyAreRefused) {
  const std::string window = std::string(kName) + "[window]\n";
  const std::string subtitle = std::string(kName) + "[window.subtitle]\nposition = 1\n";
  const BadCase cases[] = {
      {"title_size = inf\n", "p.toml:4:14: window.title_size must be a number from 0 to 20"},
      {"title_size = -inf\n", "p.toml:4:14: window.title_size must be a number from 0 to 20"},
      {"title_size = nan\n", "p.toml:4:14: window.title_size must be a number from 0 to 20"},
      {"title_size = 1e9\n", "p.toml:4:14: window.title_size must be a number from 0 to 20"},
      {"title_size = -0.5\n", "p.toml:4:14: window.title_size must be a number from 0 to 20"},
      {"title_size = 21\n", "p.toml:4:14: window.title_size must be a number from 0 to 20"},
      {"title_size = \"big\"\n", "p.toml:4:14: window.title_size must be a number, not a string"},
  };
  for (const BadCase& c : cases) {
    builder::Project p;
    std::string error;
    EXPECT_FALSE(read(window + c.text, &p, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n got: " << error;
  }
  // The subtitle has a size key of its own, so the same limits are tried again on it. Infinity and
  // "not a number" are legal TOML floats, which means the parser lets them through and the range
  // check has to stop them. A plain "less than 0 or greater than 20" test would miss nan, since
  // both comparisons are false for it.
  for (const char* size : {"inf", "nan", "1e9", "-1"}) {
    builder::Project p;
    std::string error;
    EXPECT_FALSE(read(subtitle + "size = " + size + "\n", &p, &error)) << size;
    EXPECT_NE(error.find("p.toml:5:8: window.subtitle.size must be a number from 0 to 20"), std::string::npos)
        << size << "\n got: " << error;
  }
  // Both ends of the range are allowed, and a TOML integer is taken as well as a float: 20 and
  // 20.0 give the same size. The sizes used here have exact binary forms, so comparing doubles
  // with EXPECT_EQ is sound.
  struct Good {
    const char* text;
    double size;
  } good[] = {{"title_size = 0\n", 0.0}, {"title_size = 0.75\n", 0.75}, {"title_size = 20\n", 20.0},
              {"title_size = 20.0\n", 20.0}};
  for (const Good& g : good) {
    builder::Project p;
    std::string error;
    ASSERT_TRUE(read(window + g.text, &p, &error)) << g.text << error;
    EXPECT_EQ(p.settings.TitleSize, g.size) << g.text;
  }
  builder::Project p;
  std::string error;
  ASSERT_TRUE(read(subtitle + "size = 2.5\n", &p, &error)) << error;
  EXPECT_EQ(p.settings.SubtitleSize, 2.5);
}

// Reads a project with nothing but a product name, so each value checked here comes from the
// reader's defaults. A changed default shows up here first, and it would change the setups of
// projects that leave the key out.
TEST_F(ProjectDir, DefaultsGiveAWorkingProduct) {
  builder::Project p;
  std::string error;
  ASSERT_TRUE(read(kName, &p, &error)) << error;
  EXPECT_TRUE(p.settings.ProductFlags.word1Has(kWord1PackedData));
  EXPECT_TRUE(p.settings.ProductFlags.word2Has(kWord2TestDataChecksums));
  EXPECT_TRUE(p.data.packed);
  // The language strings are a table indexed first by string number and then by language, in the
  // order of LanguageNames. With English as the sole language its column is 0, so [21][0] is the
  // English text of string 21.
  ASSERT_EQ(p.settings.Languages.LanguageNames, std::vector<std::string>{"English"});
  EXPECT_EQ(p.settings.Languages.LanguageStrings.size(), static_cast<std::size_t>(builder::kShippedStringCount));
  EXPECT_EQ(p.settings.Languages.LanguageStrings[21][0], "Error");
  EXPECT_EQ(p.settings.UninstallerName, "Uninstall.exe");
  EXPECT_TRUE(p.files.empty());
}

// Zeros would paint the whole screen black behind the pages: a project that
// names no background colour gets the default gradient, and any colour a
// project names is kept as it stands (the other one then stays 0).
TEST_F(ProjectDir, BackgroundColoursDefaultToAGradientUnlessNamed) {
  // Colours are stored with red in the lowest byte, as a Windows COLORREF, so the digits of
  // "#102030" come out in reverse byte order as 0x302010. A plain number is taken without that
  // swap. The case with both colours set to 0 shows that the default depends on whether a key is
  // present and not on its value: a written 0 must stay black.
  struct ColourCase {
    const char* window;  // the [window] table, or none
    std::int32_t top, bottom;
  } cases[] = {
      {nullptr, builder::kDefaultTopColor, builder::kDefaultBottomColor},
      {"title = \"T\"\n", builder::kDefaultTopColor, builder::kDefaultBottomColor},
      {"top_color = \"#102030\"\nbottom_color = \"#405060\"\n", 0x302010, 0x605040},
      {"top_color = 0\nbottom_color = 0\n", 0, 0},
      {"top_color = \"#336699\"\n", 0x996633, 0},
      {"bottom_color = \"#336699\"\n", 0, 0x996633},
  };
  for (const ColourCase& c : cases) {
    // A null window leaves out the whole table, while the title case has a [window] table that
    // names no colour. Both must lead to the gradient.
    const std::string text = std::string(kName) + (c.window ? std::string("[window]\n") + c.window : "");
    builder::Project p;
    std::string error;
    ASSERT_TRUE(read(text, &p, &error)) << text << error;
    EXPECT_EQ(p.settings.TopColor, c.top) << text;
    EXPECT_EQ(p.settings.BottomColor, c.bottom) << text;
  }
}

// The exit codes are chosen by a key of [system] or by the flag itself; the
// key names the default too, and takes only its two words.
TEST_F(ProjectDir, ExitCodesKeySetsTheFlag) {
  // The first row is the default and the last sets the flag by its own name, without the [system]
  // key. All of them are judged by the same bit in the second flag word, so the two ways of
  // writing it must end in one place.
  const struct {
    const char* text;
    bool standard;
  } cases[] = {
      {"", false},
      {"[system]\nexit_codes = \"standard\"\n", true},
      {"[system]\nexit_codes = \"legacy\"\n", false},
      {"[flags]\nStandardExitCodes = true\n", true},
  };
  for (const auto& c : cases) {
    builder::Project p;
    std::string error;
    ASSERT_TRUE(read(std::string(kName) + c.text, &p, &error)) << c.text << error;
    EXPECT_EQ(p.settings.ProductFlags.word2Has(kWord2StandardExitCodes), c.standard) << c.text;
  }
  builder::Project p;
  std::string error;
  // An unknown word must be refused, not silently read as the default, or a misspelt setting would
  // go unnoticed. The test asks just that the message names the key and leaves its wording open.
  EXPECT_FALSE(read(std::string(kName) + "[system]\nexit_codes = \"msi\"\n", &p, &error));
  EXPECT_NE(error.find("exit_codes"), std::string::npos) << error;
}

// Rollback is on unless a project turns it off, by the key of [system] or
// by the flag itself.
TEST_F(ProjectDir, RollbackIsOnUnlessTurnedOff) {
  // The default is on here, so the rows that matter most are the two that turn it off: each must
  // clear a bit that is set without them.
  const struct {
    const char* text;
    bool rollBack;
  } cases[] = {
      {"", true},
      {"[system]\nrollback = false\n", false},
      {"[system]\nrollback = true\n", true},
      {"[flags]\nRollBack = false\n", false},
  };
  for (const auto& c : cases) {
    builder::Project p;
    std::string error;
    ASSERT_TRUE(read(std::string(kName) + c.text, &p, &error)) << c.text << error;
    EXPECT_EQ(p.settings.ProductFlags.word2Has(kWord2RollBack), c.rollBack) << c.text;
  }
  builder::Project p;
  std::string error;
  // The key takes a TOML boolean. The string "no" has to be an error, because ignoring it would
  // leave rollback on for a project that meant to turn it off.
  EXPECT_FALSE(read(std::string(kName) + "[system]\nrollback = \"no\"\n", &p, &error));
  EXPECT_NE(error.find("rollback"), std::string::npos) << error;
}

// The first set finds a.txt and sub/b.txt once the .dat file is excluded, the second sub/b.txt and
// sub/deeper/c.dat. That makes four records: sets follow one another in project order, and a file
// matched by two sets is kept in both.
TEST_F(ProjectDir, FileSetsKeepSubfoldersInSortedOrder) {
  builder::Project p;
  std::string error;
  // The folder passes through two rounds of escapes: four backslashes here are two in the TOML
  // text and one in the value. The base of the second set is what keeps "sub" in its names, as
  // they are counted from payload and not from payload/sub.
  const std::string text = std::string(kName) +
                           "[[files]]\nsource = \"payload/**/*\"\nexclude = [\"**/*.dat\"]\n"
                           "[[files]]\nsource = \"payload/sub/**\"\nbase = \"payload\"\ndestination = \"folder\"\n"
                           "folder = \"%CommonDir%\\\\X\"\nrule = \"if-missing\"\nshared = true\n"
                           "attributes = [\"readonly\", \"hidden\"]\ntime = 2020-02-03T04:05:06\n";
  ASSERT_TRUE(read(text, &p, &error)) << error;
  // Must hold before the records are indexed up to 3 below.
  ASSERT_EQ(p.files.size(), 4u);
  EXPECT_EQ(p.files[0].fields.FileName, "a.txt");
  EXPECT_EQ(p.files[1].fields.FileName, "sub\\b.txt");
  EXPECT_TRUE(p.files[0].fields.FileTime.hasTime());  // taken from the file
  // The last record shows how one file inherits from its set. The subfolders below the base are
  // appended to the destination folder, which ends in a backslash, and the same subfolders also
  // stay in FileName.
  const FileRecordFields& c = p.files[3].fields;
  EXPECT_EQ(c.FileName, "sub\\deeper\\c.dat");
  EXPECT_EQ(c.DestinationKind, 2);
  EXPECT_EQ(c.DestinationFolder, "%CommonDir%\\X\\sub\\deeper\\");
  EXPECT_EQ(c.FileFlags, 12 | kFileShared);
  // Read-only is 0x1 and hidden is 0x2 in the Windows file attributes, so the two together make
  // 0x3.
  EXPECT_EQ(c.FileAttributes, 0x3);
  EXPECT_EQ(c.FileTime.year, 2020);
  EXPECT_EQ(c.FileTime.second, 6);
}

// The order of include decides the columns: Deutsch is 0, English 1 and Dansk 2. Dansk is not a
// shipped language and is accepted because the project has a table for it; "Klingon" in the
// refused cases has none.
TEST_F(ProjectDir, LanguagesCanBeChosenOverriddenAndAdded) {
  builder::Project p;
  std::string error;
  const std::string text = std::string(kName) +
                           "[languages]\ninclude = [\"Deutsch\", \"English\", \"Dansk\"]\n"
                           "[languages.English]\n21 = \"Oops\"\n120 = \"extra\\n\"\n"
                           "[languages.Dansk]\n21 = \"Fejl\"\n";
  ASSERT_TRUE(read(text, &p, &error)) << error;
  const LanguageTable& t = p.settings.Languages;
  ASSERT_EQ(t.LanguageNames, (std::vector<std::string>{"Deutsch", "English", "Dansk"}));
  // String 120 lies beyond the shipped numbers and makes the table grow to rows 0 to 120, so 121
  // in all. The languages that do not define it get an empty text, as Deutsch does below. The "\n"
  // in its text must come out as a carriage return and line feed.
  ASSERT_EQ(t.LanguageStrings.size(), 121u);
  EXPECT_EQ(t.LanguageStrings[21][0], "Fehler");
  EXPECT_EQ(t.LanguageStrings[21][1], "Oops");
  EXPECT_EQ(t.LanguageStrings[21][2], "Fejl");
  EXPECT_EQ(t.LanguageStrings[0][2], "<product> Setup");  // a new language starts from English
  EXPECT_EQ(t.LanguageStrings[120][1], "extra\r\n");
  EXPECT_EQ(t.LanguageStrings[120][0], "");
}

// Every shipped language covers every number, converts to code page 1252
// and keeps the placeholders of the English text in the same order.
TEST(ShippedLanguages, CompleteAndWithTheSamePlaceholders) {
  // Collects the character after each percent sign, so "%s of %d" gives "sd" and two texts can be
  // compared by order alone. The inner increment steps over the character taken, which makes "%%"
  // count once and keeps its second sign from starting a new placeholder. A percent sign at the
  // very end has nothing after it and is left out by the loop bound.
  const auto placeholders = [](const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
      if (s[i] == '%') out += s[++i];
    return out;
  };
  // Placed by number and not by position, so that english[i] is the text of string i however the
  // English table is ordered.
  std::vector<std::string> english(builder::kShippedStringCount);
  for (std::size_t i = 0; i < builder::kEnglish.count; ++i)
    english[builder::kEnglish.strings[i].number] = builder::kEnglish.strings[i].text;
  // The list of languages is an array of pointers that ends with a null one, so a new language has
  // to be entered before that null to be checked at all.
  for (const builder::ShippedLanguage* const* l = builder::kShippedLanguages; *l; ++l) {
    // The exact count stops the test before english[i] could be read past its end. Together with
    // the number check in the loop it proves that a string's position equals its number, which the
    // mnemonic test below relies on when it indexes strings by number.
    ASSERT_EQ((*l)->count, static_cast<std::size_t>(builder::kShippedStringCount)) << (*l)->name;
    for (std::size_t i = 0; i < (*l)->count; ++i) {
      const builder::NumberedText& s = (*l)->strings[i];
      EXPECT_EQ(s.number, static_cast<int>(i)) << (*l)->name;
      std::string ansi, why;
      EXPECT_TRUE(builder::utf8ToAnsi(s.text, &ansi, &why)) << (*l)->name << " " << s.number << ": " << why;
      EXPECT_EQ(placeholders(s.text), placeholders(english[i])) << (*l)->name << " string " << s.number;
    }
  }
  EXPECT_STREQ(builder::kEnglish.name, "English");  // the installer starts in the language named so
}

// Alt plus a letter presses the control whose text marks that letter with
// "&": two marks of one letter on one page leave one control out of reach.
// The pages' own template texts ("&OK") count too.
TEST(ShippedLanguages, MnemonicsDifferWithinEachPage) {
  // The numbers are the strings that appear together on one page. When a page gets another control
  // with a marked letter, its string number belongs in this list, otherwise a clash on that page
  // goes unseen.
  struct Page {
    const char* name;
    std::vector<int> strings;
    std::vector<std::string> templateTexts;
  } pages[] = {
      {"language, greeting, readme", {48, 49}, {}},
      {"license", {45, 46}, {}},
      {"folder", {48, 49, 52}, {}},
      {"password", {49}, {"&OK"}},
      {"summary", {83, 84, 85}, {"&OK"}},
      {"question", {79, 80, 49}, {}},
  };
  // Returns the first marked letter in lower case, since Alt plus a letter ignores case, or a zero
  // character if the text has no mark. "Save && E&xit" gives x, because the doubled sign is
  // skipped as a pair. The cast is needed because tolower is undefined for a negative char, and
  // bytes of UTF-8 text can be negative.
  const auto mnemonic = [](const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != '&') continue;
      if (text[i + 1] != '&') return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
      ++i;  // "&&" is a plain "&"
    }
    return '\0';
  };
  for (const builder::ShippedLanguage* const* l = builder::kShippedLanguages; *l; ++l)
    for (const Page& page : pages) {
      // A copy, as the strings of each language are added to it and the page itself serves all
      // languages.
      std::vector<std::string> texts = page.templateTexts;
      for (int n : page.strings) texts.push_back((*l)->strings[n].text);
      std::string letters;
      for (const std::string& text : texts)
        if (const char m = mnemonic(text)) {
          // Letters seen so far on this page are kept in one string. On the password page "&OK"
          // enters o first, so string 49 must mark some other letter. Texts without a mark return
          // zero and never reach this check.
          EXPECT_EQ(letters.find(m), std::string::npos) << (*l)->name << ", " << page.name << " page: '" << m
                                                        << "' twice, in \"" << text << "\"";
          letters += m;
        }
    }
}

// The c with cedilla becomes the one byte E7 and the euro sign 80, and both must come back
// unchanged. The literals are split before "ais" because a hex escape takes as many hex digits as
// follow, and the a would be read as one. The two refusals are a UTF-8 sequence cut after its
// first byte and a whole character that the code page lacks.
TEST(AnsiText, ConvertsCodePage1252BothWays) {
  std::string ansi, why;
  ASSERT_TRUE(builder::utf8ToAnsi("Fran\xC3\xA7" "ais \xE2\x82\xAC", &ansi, &why));
  EXPECT_EQ(ansi, "Fran\xE7" "ais \x80");
  EXPECT_EQ(builder::ansiToUtf8(ansi), "Fran\xC3\xA7" "ais \xE2\x82\xAC");
  EXPECT_FALSE(builder::utf8ToAnsi("\xC3", &ansi, &why));
  EXPECT_FALSE(builder::utf8ToAnsi("\xE4\xB8\xAD", &ansi, &why));
}

// A small PE file with a version resource, laid out as resource compilers do.
std::string imageWithVersion(const std::string& fileVersion) {
  // Makes UTF-16 text by adding a zero byte to each character, which is right for ASCII alone, and
  // ends it with a two-byte zero.
  auto wide = [](const std::string& s) {
    std::string w;
    for (char c : s) w += std::string{c, '\0'};
    return w + std::string(2, '\0');
  };
  // Rounds the size up to a multiple of 4, as version blocks need: 30 bytes become 32, and 32 stay
  // 32.
  auto pad = [](std::string& s) { s.resize((s.size() + 3) & ~std::size_t{3}, '\0'); };
  // Builds one version block: a 6-byte header, the key, the value and the nested blocks, with
  // padding after the key and after the value. Blocks are built from the inside out, since a
  // parent contains the finished bytes of its children. The total length goes into the header
  // last, when it is known.
  auto block = [&](const std::string& key, const std::string& value, int type, std::uint32_t valueLength,
                   const std::string& children) {
    std::string b(6, '\0');
    b += wide(key);
    pad(b);
    b += value;
    pad(b);
    b += children;
    test_stub::put(b, 0, static_cast<std::uint32_t>(b.size()), 2);
    test_stub::put(b, 2, valueLength, 2);
    test_stub::put(b, 4, static_cast<std::uint32_t>(type), 2);
    return b;
  };
  const std::string text = wide(fileVersion);
  // For text the value length counts characters with the closing zero, not bytes. "6.1.7601.17514
  // " has 15 characters and 32 bytes, so 16 is written. The root block below holds binary data and
  // gives its 52 in bytes.
  const std::string entry = block("FileVersion", text, 1, static_cast<std::uint32_t>(text.size() / 2), "");
  const std::string table = block("040904b0", "", 1, 0, entry);
  const std::string info = block("StringFileInfo", "", 1, 0, table);
  // Apart from its signature the fixed part stays zero, so its numeric version fields are 0. The
  // version the test expects can therefore come only from the FileVersion text.
  std::string fixed(52, '\0');
  test_stub::put(fixed, 0, 0xFEEF04BDu, 4);
  const std::string root = block("VS_VERSION_INFO", fixed, 0, 52, info);

  // Resource section at RVA 0x1000, file offset 0x400: three directory
  // levels, one data entry, then the version block.
  std::string rsrc(0x80, '\0');
  // Writes a resource directory with a single entry. The 16-byte header holds the number of id
  // entries at offset 14; the entry follows with its id and its target, 24 bytes (0x18) in all,
  // which is why the directories stand at 0x00, 0x18 and 0x30.
  auto dir = [&](std::size_t at, std::uint32_t id, std::uint32_t target) {
    test_stub::put(rsrc, at + 14, 1, 2);
    test_stub::put(rsrc, at + 16, id, 4);
    test_stub::put(rsrc, at + 20, target, 4);
  };
  // The levels are type, name and language, and type 16 is the version resource. The high bit of a
  // target says that it leads to another directory; the third target, 0x48, lacks it and leads to
  // the data entry. Targets count from the start of the section.
  dir(0x00, 16, 0x80000018u);
  dir(0x18, 1, 0x80000030u);
  dir(0x30, 0x409, 0x48);
  // Unlike the directory targets, the data entry holds an address in the loaded image, so the
  // section's 0x1000 is added to the block's offset 0x60.
  test_stub::put(rsrc, 0x48, 0x1000 + 0x60, 4);
  test_stub::put(rsrc, 0x4C, static_cast<std::uint32_t>(root.size()), 4);
  // Cut back to 0x60 so that the appended block starts exactly where the data entry points.
  rsrc.resize(0x60);
  rsrc += root;
  rsrc.resize(0x400, '\0');

  test_stub::Options o;
  o.sections = 1;
  std::string image = test_stub::make(o);
  // The optional header follows the 4-byte signature and the 20-byte file header. Its data
  // directories start at offset 96 in a 32-bit image, 8 bytes each, so the third one, for
  // resources, is at 96 + 16: first the address, then the size.
  const std::size_t opt = o.peOffset + 24;
  test_stub::put(image, opt + 96 + 16, 0x1000, 4);
  test_stub::put(image, opt + 96 + 20, static_cast<std::uint32_t>(rsrc.size()), 4);
  const std::size_t h = test_stub::tableOffset(o);
  // Offset 20 of the section header is where the section's bytes start in the file. The writes
  // below set its address, virtual size and raw size to fit the new content; the address must
  // equal the one in the data directory, or the resources could not be found.
  const std::uint32_t raw = test_stub::get(image, h + 20, 4);
  test_stub::put(image, h + 12, 0x1000, 4);
  test_stub::put(image, h + 8, static_cast<std::uint32_t>(rsrc.size()), 4);
  test_stub::put(image, h + 16, static_cast<std::uint32_t>(rsrc.size()), 4);
  // Drops what the stub has from that offset on, or fills up to it, so the resource section lands
  // where its header says.
  image.resize(raw);
  image += rsrc;
  return image;
}

TEST(FileVersion, ReadFromTheVersionResource) {
  std::string version;
  // The text ends in a space on purpose: the version must come back without it.
  ASSERT_TRUE(builder::readFileVersion(imageWithVersion("6.1.7601.17514 "), &version));
  EXPECT_EQ(version, "6.1.7601.17514");
  EXPECT_FALSE(builder::readFileVersion(test_stub::make(), &version));
  EXPECT_FALSE(builder::readFileVersion("MZ not a program", &version));
  std::string cut = imageWithVersion("1.2");
  // The image ends with the 0x400-byte resource section, so cutting 0x390 leaves 0x70 of it. The
  // directories survive, but just 16 bytes of the version block at 0x60 do, while the sizes in the
  // headers still promise all of it. The reader must notice that and fail instead of reading past
  // the end.
  cut.resize(cut.size() - 0x390);
  EXPECT_FALSE(builder::readFileVersion(cut, &version));
}

// A project that sets every group of fields, built into a setup that the
// installer's own reader accepts, twice with the same bytes.
TEST_F(ProjectDir, FullProjectBuildsReproducibly) {
  // Written before the project is read, because the system file set at the end of the project
  // gives no version and its record is expected to carry the one found in this file.
  put("payload/sys.dll", imageWithVersion("2.5.0.1"));
  const std::string text = R"(
[product]
name = "Full"
description = "a full product"
publisher = "Vendor"
version = "2.0"
registry_key = "Vendor\\Full"
uninstall_key = "FullKey"
master_product = "Base"
minimum_installed_version = "1.0"
warn_version = "1.5"
password = "secret"
[folders]
install = "Vendor\\Full"
shared = "Vendor Shared"
start_menu = "Vendor\\Full"
data_subfolder = "uninst"
install_dir_value = "HKLM\\Software\\Vendor\\Full\\Path"
desktop_folder = "Full tools"
[flags]
RequireMasterProduct = true
UninstallSupport = true
HideFileNames = true
[system]
excluded = ["Windows95", "Win32s"]
admin = "warn"
shortcuts_for = "all-users"
phase_delay = 250
[window]
taskbar_text = "Full setup"
title = "Full"
title_size = 1.5
title_color = "#FF8000"
top_color = 255
bottom_color = "#000080"
picture_size = 50
[window.subtitle]
position = 2
text = "sub"
[pages]
license_files = ["license.txt"]
readme_files = ["readme.txt"]
readme_texts = ["inline readme"]
finish_open = "%InstallDir%\\a.txt"
[batches]
pre_install = "echo pre\n"
uninstall_first = "echo un"
[uninstall]
uninstaller_name = "unins.exe"
uninstaller_time = 2024-05-01T12:00:00
[[shortcuts]]
target = "%InstallDir%\\a.txt"
name = "A"
desktop = true
[root_shortcut]
target = "%InstallDir%\\a.txt"
name = "Root A"
[[registry]]
path = "HKCU\\Software\\Vendor\\Count"
type = "number"
data = 3
[[associations]]
extension = "full"
verb = "open"
command = "notepad %1"
[[firewall]]
port = 8080
name = "Full server"
protocol = "both"
[[deletions]]
pattern = "%InstallDir%\\*.old"
when = "size-at-least"
value = "10"
[[close_windows]]
class = "FullMain"
before_uninstall = true
[volumes]
base_name = "FULLDISK"
sequence = 77
setup_max_size = 100
volume_max_size = 200
[data]
level = "fast"
chunk_size = 1024
[languages]
include = ["English", "Français"]
[[files]]
source = "payload/**/*.txt"
shortcut = { name = "Text", start_menu = true, arguments = "-x" }
[[files]]
source = "payload/sub/deeper/c.dat"
destination = "data"
[[files]]
source = "payload/sys.dll"
destination = "system"
)";
  builder::Project p;
  std::string error;
  ASSERT_TRUE(read(text, &p, &error)) << error;
  const Settings& s = p.settings;
  EXPECT_EQ(s.MasterProduct, "Base");
  // The bytes of "#FF8000" are reversed as in the background colour test, which gives 0x0080FF.
  EXPECT_EQ(s.TitleColor, 0x0080FF);
  EXPECT_EQ(s.BottomColor, 0x800000);
  EXPECT_EQ(s.ExcludedSystems, kSystemWindows95 | kSystemWin32s);
  EXPECT_EQ(s.AdminRequirement, 2);
  EXPECT_EQ(s.ShortcutMode, 1);
  EXPECT_EQ(s.LicenseTexts, std::vector<std::string>{"License line 1\r\nline 2\r\n"});
  EXPECT_EQ(s.ReadmeTexts, (std::vector<std::string>{"Readme", "inline readme"}));
  // Port, name and protocol are joined with semicolons, one rule to a line, which is why a name
  // with a semicolon is refused among the bad inputs. "both" becomes 3.
  EXPECT_EQ(s.FirewallRules, "8080;Full server;3;0\r\n");
  EXPECT_EQ(s.RegistryEntries.at(0).Type, 4);
  EXPECT_EQ(s.RegistryEntries.at(0).Data, "3");
  // Full registry paths get the leading backslash the installer expects.
  EXPECT_EQ(s.RegistryEntries.at(0).ValuePath, "\\HKCU\\Software\\Vendor\\Count");
  EXPECT_EQ(s.InstallDirValue, "\\HKLM\\Software\\Vendor\\Full\\Path");
  // The project sets just before_uninstall, so closing before the install is on without being
  // asked for.
  EXPECT_EQ(s.AutoClose.at(0).Flags, kAutoCloseBeforeInstall | kAutoCloseBeforeUninstall);
  EXPECT_EQ(s.UninstallerTime.hour, 12);
  EXPECT_EQ(s.Languages.LanguageNames.at(1), "Fran\xE7" "ais");
  // The order follows the sets: a.txt and sub/b.txt from the first, then c.dat, then sys.dll.
  // FileText has two uses here, the shortcut name in record 0 and the version in record 3.
  ASSERT_EQ(p.files.size(), 4u);
  EXPECT_EQ(p.files[0].fields.FileFlags, kFileStartMenuShortcut);
  EXPECT_EQ(p.files[0].fields.FileText, "Text");
  EXPECT_EQ(p.files[2].fields.FileFlags, kFileInDataFolder);
  EXPECT_EQ(p.files[3].fields.DestinationKind, 6);
  EXPECT_EQ(p.files[3].fields.FileText, "2.5.0.1");

  builder::BuiltSetup first, second;
  const std::string stub = test_stub::make();
  ASSERT_TRUE(builder::buildSetup(p, stub, "full", 2, nullptr, &first, &error)) << error;
  // Differs from the first call in the fourth argument alone, 3 instead of 2, so the comparisons
  // below also prove that this number has no effect on the bytes.
  ASSERT_TRUE(builder::buildSetup(p, stub, "full", 3, nullptr, &second, &error)) << error;
  EXPECT_EQ(first.setup, second.setup);
  // Equal counts must be certain before the loop indexes both lists with one counter, and the list
  // must not be empty for the name check to have a first volume.
  ASSERT_EQ(first.volumes.size(), second.volumes.size());
  ASSERT_FALSE(first.volumes.empty());
  EXPECT_EQ(first.volumes[0].name, "FULLDISK2.ZOR");
  for (std::size_t i = 0; i < first.volumes.size(); ++i) {
    EXPECT_EQ(first.volumes[i].bytes, second.volumes[i].bytes);
    // 200 is the volume_max_size of the project. A volume over its limit would break the promise
    // that it fits the medium it was sized for.
    EXPECT_LE(first.volumes[i].bytes.size(), 200u);
  }
  std::string out;
  // The file list needs the volumes; without them inspect says which is missing.
  EXPECT_FALSE(builder::inspectSetup(first.setup, dir_.string(), false, &out, &error));
  EXPECT_NE(error.find("FULLDISK2.ZOR"), std::string::npos) << error;
  // Put into the same folder that inspectSetup is given, under the names the build chose, so the
  // second call differs from the first just by the volumes being there.
  for (const builder::BuiltVolume& v : first.volumes) put(v.name, v.bytes);
  // Cleared so that text left by the failed call cannot satisfy the searches below.
  out.clear();
  ASSERT_TRUE(builder::inspectSetup(first.setup, dir_.string(), false, &out, &error)) << error << "\n" << out;
  EXPECT_NE(out.find("FileCount: 4"), std::string::npos) << out;
  EXPECT_NE(out.find("Files: 4"), std::string::npos) << out;
  EXPECT_NE(out.find("  system  "), std::string::npos) << out;
  EXPECT_NE(out.find("FULLDISK"), std::string::npos);
  EXPECT_NE(out.find("Vendor Shared"), std::string::npos);
  EXPECT_NE(out.find("8080;Full server"), std::string::npos);
}

}  // namespace
