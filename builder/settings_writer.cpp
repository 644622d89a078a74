/*
 * Turns a Settings value into the byte block that the settings reader takes apart. writeSettings
 * sends the fields one after another through a BlockWriter, with writeLists and writeLanguageTable
 * for the repeated parts near the end. Fields carry no tags, so the order and width of the writes
 * are the format: moving, adding or dropping one shifts everything behind it. Limits are checked
 * along the way; the walk goes on after a problem, but the caller's block gets bytes only when
 * there was none.
 */
#include "builder/settings_writer.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "archive/settings_reader.h"

namespace {

// Collects the block and the first problem found. Once a problem is
// recorded the rest is still walked (simpler code) but nothing is reported
// over it.
class BlockWriter {
 public:
  explicit BlockWriter(std::string* error) : error_(error) {}

  // The width comes from the argument's type, so changing a field's type in Settings changes the
  // block. The low byte goes first and negative values are in two's complement: a 32-bit 300 gives
  // 2C 01 00 00, and -1 gives FF FF FF FF.
  template <typename T>
  void number(T value) {
    using Unsigned = typename std::make_unsigned<T>::type;
    Unsigned v = static_cast<Unsigned>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      out_.push_back(static_cast<char>(v & 0xFF));
      v = static_cast<Unsigned>(v >> 4 >> 4);
    }
  }
  void real(double value) {
    std::uint64_t bits;
    // The bit pattern goes out through number as eight bytes, low byte first: 1.0 is six zero
    // bytes, then F0 3F.
    std::memcpy(&bits, &value, sizeof bits);
    number(bits);
  }
  void text(const std::string& value, const std::string& field) {
    // The zero byte is the only end mark, so one inside would cut the text short and make its
    // remainder look like the next field.
    if (value.find('\0') != std::string::npos) fail(field, "a text cannot contain a zero byte");
    out_ += value;
    out_.push_back('\0');
  }
  // i32 length and the bytes (the reader's counted bytes, and the length
  // then raw(length) of the background picture).
  void counted(const std::string& value, const std::string& field) {
    if (!fitsLength(value, field)) return;
    number(static_cast<std::int32_t>(value.size()));
    out_ += value;
  }
  void raw(const void* data, std::size_t size) { out_.append(static_cast<const char*>(data), size); }
  void texts(const std::vector<std::string>& values, const std::string& field) {
    for (std::size_t i = 0; i < values.size(); ++i) text(values[i], indexed(field, i));
  }
  // Lengths are stored as signed 32-bit numbers; a larger size would turn into a wrong or negative
  // count.
  bool fitsLength(const std::string& value, const std::string& field) {
    if (value.size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return true;
    fail(field, "too long for the block");
    return false;
  }
  void check(bool ok, const std::string& field, const char* problem) {
    if (!ok) fail(field, problem);
  }
  void fail(const std::string& field, const char* problem) {
    if (failed_) return;
    failed_ = true;
    *error_ = field + ": " + problem;
  }
  static std::string indexed(const std::string& field, std::size_t i) {
    return field + "[" + std::to_string(i) + "]";
  }

  bool failed() const { return failed_; }
  std::string& bytes() { return out_; }

 private:
  std::string out_;
  std::string* error_;
  bool failed_ = false;
};

void countWithin(BlockWriter& w, std::size_t count, std::size_t limit, const char* field) {
  w.check(count <= limit, field, "more entries than the block allows");
  // A count over the limit is replaced by 0, which never reaches the caller, since the check above
  // has already failed the block.
  w.number(static_cast<std::int32_t>(count <= limit ? count : 0));
}

// A text size factor: the window clamps others, but a setup should carry
// what it shows. NaN fails the comparison as well.
void sizeFactor(BlockWriter& w, double factor, const char* field) {
  w.check(factor >= 0 && factor <= kMaxTextSizeFactor, field, "not a number from 0 to 20");
  w.real(factor);
}

void writeLists(BlockWriter& w, const Settings& s) {
  // This list has no count. It ends at a text equal to kFileDeletionsEnd where the next Pattern
  // would stand, which is why no record may have that text as its Pattern.
  w.check(s.FileDeletions.size() <= kMaxFileDeletions, "FileDeletions", "more than 1001 records");
  for (std::size_t i = 0; i < s.FileDeletions.size(); ++i) {
    const FileDeletion& d = s.FileDeletions[i];
    const std::string field = BlockWriter::indexed("FileDeletions", i);
    w.check(d.Pattern != kFileDeletionsEnd, field + ".Pattern", "equals the list terminator");
    w.text(d.Pattern, field + ".Pattern");
    w.number(d.Condition);
    w.text(d.Value, field + ".Value");
    w.number(d.Flags);
  }
  w.text(kFileDeletionsEnd, "FileDeletions");

  // Here a count goes first, so no terminator is needed and no text has to be kept free for one.
  countWithin(w, s.FileAssociations.size(), kMaxRecordCount, "FileAssociations");
  for (std::size_t i = 0; i < s.FileAssociations.size(); ++i) {
    const FileAssociation& a = s.FileAssociations[i];
    const std::string field = BlockWriter::indexed("FileAssociations", i);
    w.number(a.AssociationFlags);
    w.text(a.Extension, field + ".Extension");
    w.text(a.TypeName, field + ".TypeName");
    w.text(a.TypeDescription, field + ".TypeDescription");
    w.text(a.Verb, field + ".Verb");
    w.text(a.VerbLabel, field + ".VerbLabel");
    w.text(a.Command, field + ".Command");
    w.text(a.Language, field + ".Language");
    w.text(a.Icon, field + ".Icon");
  }

  countWithin(w, s.Shortcuts.size(), kMaxRecordCount, "Shortcuts");
  for (std::size_t i = 0; i < s.Shortcuts.size(); ++i) {
    const ShortcutRecord& r = s.Shortcuts[i];
    const std::string field = BlockWriter::indexed("Shortcuts", i);
    w.text(r.Target, field + ".Target");
    w.text(r.Name, field + ".Name");
    w.text(r.Icon, field + ".Icon");
    w.text(r.Arguments, field + ".Arguments");
    w.text(r.WorkingFolder, field + ".WorkingFolder");
    w.number(r.OnDesktop);
    w.number(r.InStartMenu);
    w.number(r.InStartup);
    w.text(r.Folder, field + ".Folder");
    w.number(r.NoRemoval);
  }

  w.text(s.RootShortcutTarget, "RootShortcutTarget");
  w.text(s.RootShortcutName, "RootShortcutName");

  countWithin(w, s.RegistryEntries.size(), kMaxRecordCount, "RegistryEntries");
  for (std::size_t i = 0; i < s.RegistryEntries.size(); ++i) {
    const UninstallData& e = s.RegistryEntries[i];
    const std::string field = BlockWriter::indexed("RegistryEntries", i);
    w.text(e.ValuePath, field + ".ValuePath");
    w.number(e.Type);
    w.text(e.Data, field + ".Data");
  }

  // Ended like FileDeletions, by a marker in the place of the next WindowClass; no title or flags
  // follow the marker.
  w.check(s.AutoClose.size() <= kMaxAutoClose, "AutoClose", "more than 1000 records");
  for (std::size_t i = 0; i < s.AutoClose.size(); ++i) {
    const AutoCloseEntry& e = s.AutoClose[i];
    const std::string field = BlockWriter::indexed("AutoClose", i);
    w.check(e.WindowClass != kAutoCloseEnd, field + ".WindowClass", "equals the list terminator");
    w.text(e.WindowClass, field + ".WindowClass");
    w.text(e.WindowTitle, field + ".WindowTitle");
    w.number(e.Flags);
  }
  w.text(kAutoCloseEnd, "AutoClose");
}

void writeLanguageTable(BlockWriter& w, const LanguageTable& table) {
  const std::size_t languages = table.LanguageNames.size();
  const std::size_t strings = table.LanguageStrings.size();
  w.check(languages >= 1 && languages <= static_cast<std::size_t>(kMaxLanguageCount), "LanguageNames",
          "needs 1 to 200 languages");
  w.check(strings >= 1 && strings <= static_cast<std::size_t>(kMaxStringCount), "LanguageStrings",
          "needs 1 to 10000 strings");
  // One byte is enough for the 200 languages allowed above. A larger number would wrap, 256 to 0,
  // but only in a block that has already failed.
  w.number(static_cast<std::uint8_t>(languages));
  w.number(static_cast<std::int32_t>(strings));
  w.texts(table.LanguageNames, "LanguageNames");
  // Texts are grouped by string, not by language: with 2 languages and 3 strings, six texts follow
  // the names, strings 0, 1 and 2 each in both languages. A row stores neither its number nor its
  // length, so one missing text would shift all later ones.
  for (std::size_t n = 0; n < strings; ++n) {
    const std::vector<std::string>& row = table.LanguageStrings[n];
    const std::string field = BlockWriter::indexed("LanguageStrings", n);
    w.check(row.size() == languages, field, "needs one text per language");
    w.texts(row, field);
  }
}

}  // namespace

bool writeSettings(const Settings& s, std::string* block, std::string* error) {
  std::string problem;
  // Problems go to a local string first, as BlockWriter writes through its pointer without a test,
  // while the caller's error may be null.
  BlockWriter w(&problem);
  const bool uninstallSupport = s.ProductFlags.word1Has(kWord1UninstallSupport);
  const bool masterProduct = s.ProductFlags.word1Has(kWord1RequireMasterProduct);

  // The flags lead the block, so a reader going front to back knows whether MasterProduct and the
  // uninstaller patch are there before it gets to them.
  w.number(s.ProductFlags.value);
  w.text(s.TaskbarText, "TaskbarText");
  w.text(s.DisplayTitle, "DisplayTitle");
  sizeFactor(w, s.TitleSize, "TitleSize");
  w.number(s.DialogPosition);
  w.check(s.PhaseDelay <= kMaxPhaseDelay, "PhaseDelay", "above 9999");
  w.number(s.PhaseDelay);
  w.number(s.ShortcutMode);
  const StoredTime& t = s.UninstallerTime;
  // The loop variable's type fixes each part at four bytes, 24 for the whole time.
  for (std::int32_t field : {t.year, t.month, t.day, t.hour, t.minute, t.second}) w.number(field);
  w.text(s.Publisher, "Publisher");
  w.text(s.ProductName, "ProductName");
  w.text(s.ProductDescription, "ProductDescription");
  w.text(s.SharedPath, "SharedPath");
  w.text(s.ProductStartMenu, "ProductStartMenu");
  w.text(s.DisplayVersion, "DisplayVersion");
  w.text(s.DefaultInstallDir, "DefaultInstallDir");
  w.text(s.ProductRegistry, "ProductRegistry");
  w.check(s.BitmapSize >= 0 && s.BitmapSize <= kMaxBitmapSize, "BitmapSize", "outside 0..100");
  w.number(s.BitmapSize);
  w.number(s.StretchMode);
  countWithin(w, s.LicenseTexts.size(), kMaxTextPages, "LicenseTexts");
  w.texts(s.LicenseTexts, "LicenseTexts");
  countWithin(w, s.ReadmeTexts.size(), kMaxTextPages, "ReadmeTexts");
  w.texts(s.ReadmeTexts, "ReadmeTexts");
  w.text(s.UninstallSubdir, "UninstallSubdir");
  w.check(!isBlankText(s.VolumeBaseName), "VolumeBaseName", "must not be blank");
  w.text(s.VolumeBaseName, "VolumeBaseName");
  w.text(s.UninstallerName, "UninstallerName");
  w.text(s.UninstallKey, "UninstallKey");
  w.text(s.InstallDirValue, "InstallDirValue");
  w.number(s.TitleColor);
  w.number(s.TitleShadow);
  w.number(s.TitlePosition);
  w.text(s.TitleFont, "TitleFont");
  w.number(s.TopColor);
  w.number(s.BottomColor);
  w.counted(s.BackgroundPicture, "BackgroundPicture");

  w.number(s.SubtitlePosition);
  // With position 0 the four subtitle fields are left out entirely, not written as zeros. Values
  // set in them would vanish without notice, so that case is refused.
  if (s.SubtitlePosition != 0) {
    w.number(s.SubtitleColor);
    sizeFactor(w, s.SubtitleSize, "SubtitleSize");
    w.text(s.SubtitleText, "SubtitleText");
    w.text(s.SubtitleFont, "SubtitleFont");
  } else {
    w.check(s.SubtitleColor == 0 && s.SubtitleSize == 0 && s.SubtitleText.empty() && s.SubtitleFont.empty(),
            "SubtitlePosition", "is 0, so the subtitle fields would be lost");
  }
  // Present only with the flag; without it not even an empty text is written.
  if (masterProduct)
    w.text(s.MasterProduct, "MasterProduct");
  else
    w.check(s.MasterProduct.empty(), "MasterProduct", "set without the RequireMasterProduct flag");

  w.text(s.DesktopFolderName, "DesktopFolderName");
  w.counted(s.DesktopFolderIcon, "DesktopFolderIcon");
  w.text(s.PreInstallBatch, "PreInstallBatch");
  w.text(s.PostInstallBatch, "PostInstallBatch");
  w.text(s.ExitBatch, "ExitBatch");
  w.text(s.UninstallBatch1, "UninstallBatch1");
  w.text(s.UninstallBatch2, "UninstallBatch2");
  // No length goes with these bytes, so the size of Reserved is itself part of the format.
  w.raw(s.Reserved.data(), s.Reserved.size());
  w.number(s.ExcludedSystems);
  w.number(s.ReadDataFromFile);
  w.number(s.AdminRequirement);
  w.text(s.FinishOpenTarget, "FinishOpenTarget");
  w.text(s.FinishRunCommand, "FinishRunCommand");
  w.number(s.VolumeSequence);
  w.text(s.WarnVersion, "WarnVersion");
  w.text(s.Password, "Password");
  w.text(s.MinimumInstalledVersion, "MinimumInstalledVersion");
  w.text(s.FirewallRules, "FirewallRules");

  if (uninstallSupport) {
    // The counted method does not fit here, because the offset sits between the length and the
    // bytes, and only when there are bytes: an empty patch is just four zero bytes.
    if (w.fitsLength(s.UninstallerPatch, "UninstallerPatch")) {
      w.number(static_cast<std::int32_t>(s.UninstallerPatch.size()));
      if (!s.UninstallerPatch.empty()) {
        w.number(s.UninstallerPatchOffset);
        w.raw(s.UninstallerPatch.data(), s.UninstallerPatch.size());
      } else {
        w.check(s.UninstallerPatchOffset == 0, "UninstallerPatchOffset", "set for an empty patch");
      }
    }
  } else {
    w.check(s.UninstallerPatch.empty() && s.UninstallerPatchOffset == 0, "UninstallerPatch",
            "set without the UninstallSupport flag");
  }

  writeLists(w, s);
  writeLanguageTable(w, s.Languages);
  w.number(kSettingsEndMarker);

  if (w.failed()) {
    if (error) *error = problem;
    return false;
  }
  // Appended, so bytes already in block stay in front; a failed call leaves block as it was.
  block->append(w.bytes());
  return true;
}
