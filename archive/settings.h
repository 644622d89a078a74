// The product settings: everything the builder configured for one product,
// read once from the settings block of the archive and used by every later
// phase of the run.
//
// The members are the block's fields in block order (the order is the file
// format: see archive/settings_reader.cpp and builder/settings_writer.cpp).
// Defaults here are what an empty block would read as; the read-time
// defaults that depend on other fields are applied by readSettings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/flags.h"
#include "archive/language_table.h"

// The two 32-bit flag words as one 64-bit value: word 1 is the low half,
// word 2 the high half. Bit meanings are in archive/flags.h.
struct ProductFlags {
  std::uint64_t value = 0;

  std::uint32_t word1() const { return static_cast<std::uint32_t>(value); }
  std::uint32_t word2() const { return static_cast<std::uint32_t>(value >> 32); }
  bool word1Has(std::uint32_t mask) const { return (word1() & mask) != 0; }
  bool word2Has(std::uint32_t mask) const { return (word2() & mask) != 0; }
  void setWord1(std::uint32_t mask, bool on) {
    if (on)
      value |= mask;
    else
      value &= ~static_cast<std::uint64_t>(mask);
  }
  void setWord2(std::uint32_t mask, bool on) {
    std::uint64_t m = static_cast<std::uint64_t>(mask) << 32;
    if (on)
      value |= m;
    else
      value &= ~m;
  }
  static ProductFlags fromWords(std::uint32_t word1, std::uint32_t word2) {
    ProductFlags f;
    f.value = (static_cast<std::uint64_t>(word2) << 32) | word1;
    return f;
  }
  bool operator==(const ProductFlags& o) const { return value == o.value; }
  bool operator!=(const ProductFlags& o) const { return value != o.value; }
};

// A time stamp as six numbers. It means "no time stamp" when month is 0 or
// hour is negative.
struct StoredTime {
  std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

  bool isSet() const { return month != 0 && hour >= 0; }
  bool operator==(const StoredTime& o) const {
    return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute &&
           second == o.second;
  }
};

// A file to delete before the files are extracted.
struct FileDeletion {
  std::string Pattern;         // file specification; folder variables and wildcards allowed
  std::uint8_t Condition = 0;  // 1..3 by date, 4..6 by size, other values: always
  std::string Value;           // the date or size the condition compares with
  std::int32_t Flags = 0;      // bit 0x2: schedule for deletion at restart when locked
};

// A file type with one verb, registered for an extension.
struct FileAssociation {
  std::int32_t AssociationFlags = 0;  // bit 0x1: the verb becomes the default verb
  std::string Extension;              // a leading "." is added when missing
  std::string TypeName;               // empty or "!...": reuse the type registered for the extension
  std::string TypeDescription;
  std::string Verb;
  std::string VerbLabel;
  std::string Command;   // folder variables allowed
  std::string Language;  // non-empty: only when the current language has this name
  std::string Icon;      // folder variables allowed
};

// One wished shortcut target. Made from the settings and, during the
// installation, for installed files, the uninstaller and the log.
struct ShortcutRecord {
  std::string Target;
  std::string Name;  // may contain backslashes (subfolders)
  std::string Icon;  // empty: the target itself
  std::string Arguments;
  std::string WorkingFolder;
  std::uint8_t OnDesktop = 0;
  std::uint8_t InStartMenu = 0;
  std::uint8_t InStartup = 0;
  std::string Folder;  // non-empty: a further link in this folder
  std::uint8_t NoRemoval = 0;
  // Not stored in the block: records read from the settings have it set.
  bool ExpandTarget = false;
};

// A registry value to write (and to remove on uninstallation).
struct UninstallData {
  std::string ValuePath;  // root\key\value (split at the last "\"), or a bare value name
  std::uint8_t Type = 0;  // 2 REG_EXPAND_SZ, 4 REG_DWORD, other values REG_SZ
  std::string Data;       // empty (or 0 for type 4) deletes the value
};

constexpr std::uint8_t kAutoCloseBeforeInstall = 0x1;
constexpr std::uint8_t kAutoCloseBeforeUninstall = 0x2;

// A top-level window to close before installing or uninstalling.
struct AutoCloseEntry {
  std::string WindowClass;
  std::string WindowTitle;
  std::uint8_t Flags = 0;  // kAutoCloseBeforeInstall, kAutoCloseBeforeUninstall
};

// Terminator texts of the two lists that carry no count. They differ on
// purpose (one has a space, one a tilde in the middle): the format fixes both.
constexpr const char kFileDeletionsEnd[] = "~~THE END~~";
constexpr const char kAutoCloseEnd[] = "~~THE~END~~";
constexpr std::uint32_t kSettingsEndMarker = 0xD3E82B97u;

// Limits of the block (inclusive).
constexpr std::uint16_t kMaxPhaseDelay = 9999;
constexpr std::int32_t kMaxBitmapSize = 100;
constexpr std::int32_t kMaxTextPages = 20;          // license and readme texts
constexpr std::size_t kMaxFileDeletions = 1001;     // a 1002nd record is refused
constexpr std::size_t kMaxAutoClose = 1000;
constexpr std::int32_t kMaxRecordCount = 10000;     // associations, shortcuts, registry entries
constexpr std::int32_t kMaxLanguageCount = 200;
constexpr std::int32_t kMaxStringCount = 10000;
constexpr std::size_t kReservedSize = 20;
// TitleSize and SubtitleSize, factors of 26 and 16 points. The reader takes
// any number (setups exist with every value); the builder refuses others
// and the window clamps them, so that the font-size search, which shrinks a
// point at a time, stays short.
constexpr double kMaxTextSizeFactor = 20.0;

struct Settings {
  ::ProductFlags ProductFlags;  // the field bears its type's name
  // Not stored in the block: word 2 kWord2Target64Bit as read, before the
  // reader may clear it because redirection cannot be switched off. The
  // 64-bit check after the language page needs the request itself.
  bool Requested64Bit = false;
  std::string TaskbarText;
  std::string DisplayTitle;
  double TitleSize = 0;
  std::int32_t DialogPosition = 0;
  std::uint16_t PhaseDelay = 0;  // milliseconds
  std::uint8_t ShortcutMode = 0;  // 1 = all users, other values = current user
  StoredTime UninstallerTime;
  std::string Publisher;
  std::string ProductName;
  std::string ProductDescription;
  std::string SharedPath;
  std::string ProductStartMenu;
  std::string DisplayVersion;
  std::string DefaultInstallDir;
  std::string ProductRegistry;
  std::int32_t BitmapSize = 0;  // percent
  std::int32_t StretchMode = 0;
  std::vector<std::string> LicenseTexts;
  std::vector<std::string> ReadmeTexts;
  std::string UninstallSubdir;
  std::string VolumeBaseName;
  std::string UninstallerName;
  std::string UninstallKey;
  std::string InstallDirValue;
  std::int32_t TitleColor = 0;
  std::uint8_t TitleShadow = 0;
  std::uint8_t TitlePosition = 0;
  std::string TitleFont;
  std::int32_t TopColor = 0;
  std::int32_t BottomColor = 0;
  bool MonoColor = false;         // derived: TopColor == BottomColor
  std::string BackgroundPicture;  // packed bitmap bytes; empty = none
  std::uint8_t SubtitlePosition = 0;  // 0 = no subtitle (the next four are then absent)
  std::int32_t SubtitleColor = 0;
  double SubtitleSize = 0;
  std::string SubtitleText;
  std::string SubtitleFont;
  std::string MasterProduct;  // present only with kWord1RequireMasterProduct
  std::string DesktopFolderName;
  std::string DesktopFolderIcon;  // bytes of an icon file
  std::string PreInstallBatch;
  std::string PostInstallBatch;
  std::string ExitBatch;
  std::string UninstallBatch1;
  std::string UninstallBatch2;
  std::array<std::uint8_t, kReservedSize> Reserved{};  // carried, never interpreted
  std::uint32_t ExcludedSystems = 0;  // kSystem* bits
  std::uint8_t ReadDataFromFile = 0;
  std::uint8_t AdminRequirement = 0;  // 1 required, 2 or 3 warn, other values none
  std::string FinishOpenTarget;
  std::string FinishRunCommand;
  std::int32_t VolumeSequence = 0;
  std::string WarnVersion;
  std::string Password;
  std::string MinimumInstalledVersion;
  std::string FirewallRules;  // one entry per line
  // Present only with kWord1UninstallSupport: bytes written over the
  // uninstaller image at the offset.
  std::int32_t UninstallerPatchOffset = 0;
  std::string UninstallerPatch;
  std::vector<FileDeletion> FileDeletions;
  std::vector<FileAssociation> FileAssociations;
  std::vector<ShortcutRecord> Shortcuts;
  std::string RootShortcutTarget;
  std::string RootShortcutName;
  std::vector<UninstallData> RegistryEntries;
  std::vector<AutoCloseEntry> AutoClose;
  // LanguageCount and StringCount are the table's sizes.
  LanguageTable Languages;
};

// The process-wide settings of this run.
extern Settings settings;
