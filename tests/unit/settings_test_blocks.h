// Settings blocks for the settings tests.
//
// RawBlock lays a block out byte by byte from the field table, independently
// of builder/settings_writer.cpp, and lets a test put values into it that the
// writer would refuse (counts above the limits, a wrong end marker). With its
// defaults it is a small valid block.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archive/settings.h"

namespace settings_test {

// Collects the bytes of a block in out. The methods append and return the object, so calls can be
// chained in the order of the layout, and nothing is aligned or padded.
class Bytes {
 public:
  // Only the low byte is kept: 0x101 is written as 01. The other integer methods cut to their own
  // width in the same way.
  Bytes& u8(std::uint32_t v) { return le(v, 1); }
  Bytes& u16(std::uint32_t v) { return le(v, 2); }
  // Takes 64 bits so that a count can be any number a test likes. Negative values come out in
  // two's complement: -7 is written as F9 FF FF FF.
  Bytes& i32(std::int64_t v) { return le(static_cast<std::uint64_t>(v), 4); }
  Bytes& u64(std::uint64_t v) { return le(v, 8); }
  // Copies the bit pattern through memcpy, since reading a double through an integer pointer is
  // undefined. 1.5 is 0x3FF8000000000000 and so becomes six zero bytes, F8 and 3F.
  Bytes& f64(double d) {
    std::uint64_t v;
    std::memcpy(&v, &d, 8);
    return le(v, 8);
  }
  // The zero byte marks the end of the text, so s should hold none itself.
  Bytes& text(const std::string& s) {
    out += s;
    out.push_back('\0');
    return *this;
  }
  // Adds no end mark and no length. The reader must know the size from a length written before or
  // from a fixed width.
  Bytes& raw(const std::string& s) {
    out += s;
    return *this;
  }
  std::string out;

 private:
  // Lowest byte first. Working with shifts makes the result independent of the machine's byte
  // order: le(0x1234, 2) gives 34 12.
  Bytes& le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
};

// The counts are members of their own, apart from the data they describe, so a test can make the
// two disagree. Whoever changes one for a valid block has to change its partner too.
struct RawBlock {
  std::uint32_t word1 = 0, word2 = 0;
  std::uint32_t phaseDelay = 250;
  std::string publisher = "Pub";
  std::string productName = "Prod";
  std::int64_t bitmapSize = 50;
  std::int64_t licenseCount = 1, readmeCount = 1;
  std::string volumeBaseName = "DISK";
  std::string backgroundPicture;
  std::uint32_t subtitlePosition = 0;
  std::string masterProduct = "Master";
  // build() does not derive this from patch. For a valid block it must equal patch.size(), as with
  // 2 and "xy".
  std::int64_t patchLength = 0;
  std::string patch;
  // Only a number of repetitions. No count goes into the block for deletions or autoClose; their
  // lists are closed by an end text instead.
  int deletions = 1;
  std::int64_t associations = 1, shortcuts = 1, registryEntries = 1;
  int autoClose = 1;
  // Goes into the block as it is, while the texts follow languageNames.size(). The two must agree
  // for the block to be valid.
  std::uint32_t languageCount = 2;
  std::int64_t stringCount = 2;
  std::vector<std::string> languageNames{"Deutsch", "English"};
  std::string languageText = "text";
  std::uint32_t endMarker = kSettingsEndMarker;

  std::string build() const {
    Bytes b;
    // The cast has to come before the shift, since shifting a 32-bit value by 32 is undefined. The
    // shift binds tighter than the OR, so word1 fills the low half.
    b.u64(static_cast<std::uint64_t>(word2) << 32 | word1).text("taskbar").text("title").f64(1.5).i32(3);
    b.u16(phaseDelay).u8(1);
    // The uninstaller time as year, month, day, hour, minute and second, four bytes each.
    for (int v : {2024, 5, 6, 7, 8, 9}) b.i32(v);
    b.text(publisher).text(productName).text("Description").text("Shared").text("Menu").text("1.0");
    b.text("InstallDir").text("Registry").i32(bitmapSize).i32(2);
    b.i32(licenseCount);
    // The count above is written in full, but at most 21 texts follow, so a huge count does not
    // make a huge block. A negative count is followed by no text.
    for (std::int64_t i = 0; i < licenseCount && i < 21; ++i) b.text("license");
    b.i32(readmeCount);
    for (std::int64_t i = 0; i < readmeCount && i < 21; ++i) b.text("readme");
    b.text("Data").text(volumeBaseName).text("uninst.exe").text("Key").text("HKLM\\Software\\P\\Dir");
    b.i32(0x112233).u8(1).u8(2).text("Arial").i32(0x0000FF).i32(0xFF0000);
    // The length is taken from the picture itself. An empty picture is stored as a length of zero
    // with nothing behind it.
    b.i32(static_cast<std::int64_t>(backgroundPicture.size())).raw(backgroundPicture);
    // This byte is always present and is itself the switch for the four fields after it. The
    // switch looks at the whole value while u8 stores only the low byte, so keep it below 256.
    b.u8(subtitlePosition);
    if (subtitlePosition) b.i32(0x445566).f64(0.25).text("Subtitle").text("Tahoma");
    if (word1 & kWord1RequireMasterProduct) b.text(masterProduct);
    b.text("DesktopFolder").i32(3).raw("ICO");
    b.text("pre").text("post").text("exit").text("un1").text("un2");
    // Fixed width, so neither a length nor an end mark is written.
    b.raw(std::string(20, '\x5A'));
    b.i32(0x1000).u8(1).u8(2).text("open").text("run").i32(77);
    b.text("2.0").text("secret").text("0.5").text("firewall");
    if (word1 & kWord1UninstallSupport) {
      // With uninstall support on, the length is always written. The offset 16 and the bytes
      // follow only a length above zero.
      b.i32(patchLength);
      if (patchLength > 0) b.i32(16).raw(patch);
    }
    for (int i = 0; i < deletions; ++i) b.text("*.tmp").u8(4).text("100").i32(2);
    b.text(kFileDeletionsEnd);
    b.i32(associations);
    // The comparison with "<=" lets one record more than kMaxRecordCount through. A block just
    // over the limit is therefore complete, and its count is the only thing wrong with it.
    for (std::int64_t i = 0; i < associations && i <= kMaxRecordCount; ++i)
      b.i32(1).text(".abc").text("AbcFile").text("Abc document").text("open").text("&Open")
          .text("app.exe \"%1\"").text("English").text("app.exe,0");
    b.i32(shortcuts);
    for (std::int64_t i = 0; i < shortcuts && i <= kMaxRecordCount; ++i)
      b.text("app.exe").text("App").text("app.ico").text("-x").text("work").u8(1).u8(1).u8(0).text("extra").u8(0);
    b.text("root.exe").text("Root");
    b.i32(registryEntries);
    for (std::int64_t i = 0; i < registryEntries && i <= kMaxRecordCount; ++i)
      b.text("HKLM\\Software\\P\\Value").u8(4).text("1");
    for (int i = 0; i < autoClose; ++i) b.text("AppClass").text("App Window").u8(3);
    b.text(kAutoCloseEnd);
    b.u8(languageCount).i32(stringCount);
    for (const std::string& name : languageNames) b.text(name);
    // The texts of one string for all the languages stand together, followed by the next string,
    // which matches the rows of LanguageStrings.
    for (std::int64_t n = 0; n < stringCount && n <= kMaxStringCount; ++n)
      for (std::size_t l = 0; l < languageNames.size(); ++l) b.text(languageText);
    b.i32(endMarker);
    return b.out;
  }
};

// A record with every field set to a value of its own, conditional fields
// included, so that a field written to or read from the wrong place shows.
inline Settings fullSettings() {
  Settings s;
  // Both words also carry a bit that the flag table does not name, 0x8 and 0x80000000, so that
  // losing or hiding unnamed bits shows up in the tests.
  s.ProductFlags = ProductFlags::fromWords(
      kWord1UninstallSupport | kWord1RequireMasterProduct | kWord1DetailedLog | 0x8,
      kWord2Target64Bit | kWord2WholeScreen | 0x80000000u);
  s.TaskbarText = "Taskbar";
  s.DisplayTitle = "Display Title";
  s.TitleSize = 1.25;
  s.DialogPosition = -7;
  s.PhaseDelay = 9999;
  s.ShortcutMode = 1;
  s.UninstallerTime = {2023, 12, 31, 23, 59, 58};
  s.Publisher = "Publisher Inc.";
  s.ProductName = "Product";
  s.ProductDescription = "Product Description";
  s.SharedPath = "Shared\\Path";
  s.ProductStartMenu = "Start\\Menu";
  s.DisplayVersion = "1.2.3";
  s.DefaultInstallDir = "C:\\Product";
  s.ProductRegistry = "Publisher\\Product";
  s.BitmapSize = 100;
  s.StretchMode = 3;
  // The empty text in the middle must come back as an entry of its own. Taking it for the end of
  // the list would lose the third one.
  s.LicenseTexts = {"License one\r\nline two", "", "License three"};
  s.ReadmeTexts = {"Readme"};
  s.UninstallSubdir = "uninst";
  s.VolumeBaseName = "PRODUCT";
  s.UninstallerName = "Uninstall.exe";
  s.UninstallKey = "ProductKey";
  s.InstallDirValue = "HKCU\\Software\\Product\\Dir";
  s.TitleColor = 0x00ABCDEF;
  s.TitleShadow = 2;
  s.TitlePosition = 3;
  s.TitleFont = "Georgia";
  s.TopColor = 0x00102030;
  s.BottomColor = 0x00405060;
  // The length is given because the bytes include a zero, at which a string made from the bare
  // literal would stop after "BM". The icon and the patch need theirs for the same reason.
  s.BackgroundPicture = std::string("BM\0\x01\x02\xFF", 6);
  s.SubtitlePosition = 4;
  s.SubtitleColor = 0x00778899;
  s.SubtitleSize = 0.75;
  s.SubtitleText = "Subtitle";
  s.SubtitleFont = "Verdana";
  s.MasterProduct = "Master Product";
  s.DesktopFolderName = "Desktop Folder";
  s.DesktopFolderIcon = std::string("\0\0\x01\0icon", 8);
  s.PreInstallBatch = "echo pre";
  s.PostInstallBatch = "echo post";
  s.ExitBatch = "echo exit";
  s.UninstallBatch1 = "echo un1";
  s.UninstallBatch2 = "echo un2";
  // Each byte differs from its neighbours, E0, E1 and so on, so a block read one byte off does not
  // compare equal.
  for (std::size_t i = 0; i < s.Reserved.size(); ++i) s.Reserved[i] = static_cast<std::uint8_t>(0xE0 + i);
  s.ExcludedSystems = kSystemWin32s | kSystemWindows95 | 0x40000000u;
  s.ReadDataFromFile = 1;
  s.AdminRequirement = 2;
  s.FinishOpenTarget = "readme.html";
  s.FinishRunCommand = "app.exe /first";
  s.VolumeSequence = 0x12345678;
  s.WarnVersion = "1.0";
  s.Password = "pass word";
  s.MinimumInstalledVersion = "0.9";
  s.FirewallRules = "TCP 80\r\nUDP 53";
  s.UninstallerPatchOffset = 0x40;
  s.UninstallerPatch = std::string("\0patch\xFF", 7);
  s.FileDeletions = {{"%InstallDir%\\*.tmp", 1, "2020-01-01", 2}, {"old.dll", 9, "", 0}};
  s.FileAssociations = {{1, ".prd", "ProductFile", "Product file", "open", "&Open", "app.exe \"%1\"", "English",
                         "app.exe,1"},
                        {0, "xyz", "!Other", "", "print", "", "", "", ""}};
  ShortcutRecord link;
  link.Target = "%InstallDir%\\app.exe";
  link.Name = "Sub\\App";
  link.Icon = "app.ico";
  link.Arguments = "/x";
  link.WorkingFolder = "%InstallDir%";
  link.OnDesktop = 1;
  link.InStartMenu = 2;
  link.InStartup = 3;
  link.Folder = "C:\\Links";
  link.NoRemoval = 4;
  link.ExpandTarget = true;
  // A fully filled link next to an empty one. ExpandTarget is set on the empty one too, because
  // the reader turns it on for the shortcuts it reads and the round trip compares it.
  s.Shortcuts = {link, ShortcutRecord()};
  s.Shortcuts[1].ExpandTarget = true;
  s.RootShortcutTarget = "autorun.exe";
  s.RootShortcutName = "<product>";
  s.RegistryEntries = {{"HKLM\\Software\\P\\Path", 2, "%InstallDir%"}, {"NoModify", 4, "1"}, {"Empty", 1, ""}};
  s.AutoClose = {{"AppClass", "App", kAutoCloseBeforeInstall | kAutoCloseBeforeUninstall}, {"", "Other", 0}};
  s.Languages.LanguageNames = {"English", "Deutsch", "Fran\xE7" "ais"};
  // One row for each string with one text for each of the three names. The empty text and the
  // bytes above 7F have to survive unchanged.
  s.Languages.LanguageStrings = {{"Title", "Titel", "Titre"}, {"Line 1\r\nLine 2", "", "\xE9t\xE9"}};
  s.Languages.currentLanguage = 0;
  return s;
}

}  // namespace settings_test
