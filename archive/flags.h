// The meaning of every bit of the two product flag words and of the
// excluded-systems mask.
//
// This is the one place that names the bits: the runtime tests them through
// the constants below, and the builder's project file and `inspect` turn them
// into names and back through kProductFlagTable / kExcludedSystemTable. A bit
// that is not in a table has no effect.
#pragma once

#include <cstddef>
#include <cstdint>

// Flag word 1 (low half of ProductFlags).
constexpr std::uint32_t kWord1RequireMinimumVersion = 0x1;
// The masks of this word are distinct single bits, so they combine with bitwise or: 0x2 | 0x4
// gives 0x6, the shortcut plus uninstall support.
constexpr std::uint32_t kWord1UninstallerStartMenuLink = 0x2;
constexpr std::uint32_t kWord1UninstallSupport = 0x4;
// The sequence jumps from 0x4 to 0x10; 0x8 has no constant and no table entry, so setting it has
// no effect.
constexpr std::uint32_t kWord1AskBeforeFontRemoval = 0x10;
constexpr std::uint32_t kWord1PackedData = 0x20;
constexpr std::uint32_t kWord1AlwaysWriteLog = 0x40;
// Depends on kWord1AutomaticMode: with both set (0x180) the folder page stays hidden.
constexpr std::uint32_t kWord1ShowFolderPage = 0x80;
// Covers installation; uninstallation has its own bit, 0x200. Two bits of word 2 make exceptions
// to this mode: kWord2ErrorsInAutomaticMode and kWord2AskRestartInAutomaticMode.
constexpr std::uint32_t kWord1AutomaticMode = 0x100;
constexpr std::uint32_t kWord1AutomaticUninstall = 0x200;
// The folder goes as a unit, so files added to it after the installation go too.
constexpr std::uint32_t kWord1RemoveWholeFolder = 0x400;
constexpr std::uint32_t kWord1RestartReplaceNewFiles = 0x800;
constexpr std::uint32_t kWord1AddToPath = 0x1000;
// Because of this bit the word in memory can differ from the stored one. It still has a table
// entry, so a lookup by name finds it like a stored flag.
constexpr std::uint32_t kWord1RestartRequired = 0x4000;  // set at run time
constexpr std::uint32_t kWord1SaveBackgroundPicture = 0x8000;
// This is bit 16: a flag word is 32 bits wide, and a 16-bit variable would lose this bit and those
// above it.
constexpr std::uint32_t kWord1RequireMasterProduct = 0x10000;
constexpr std::uint32_t kWord1AskBeforeSharedRemoval = 0x20000;
// Separate from FileChecksum, which readFileRecord tests on the bytes in the archive; this one
// concerns what reached the disk.
constexpr std::uint32_t kWord1VerifyWrittenFiles = 0x40000;
constexpr std::uint32_t kWord1ClearAttributesOnRetry = 0x80000;
// Chooses how much is logged; whether Install.LOG is written in every case is decided by
// kWord1AlwaysWriteLog.
constexpr std::uint32_t kWord1DetailedLog = 0x100000;
constexpr std::uint32_t kWord1NoCancel = 0x200000;
constexpr std::uint32_t kWord1NoCompletionMessage = 0x400000;
// This bit and the next four hide one batch each, so they can be chosen separately; together they
// make 0xF800000.
constexpr std::uint32_t kWord1HidePreInstallBatch = 0x800000;
constexpr std::uint32_t kWord1HidePostInstallBatch = 0x1000000;
constexpr std::uint32_t kWord1HideExitBatch = 0x2000000;
constexpr std::uint32_t kWord1HideUninstallBatch1 = 0x4000000;
constexpr std::uint32_t kWord1HideUninstallBatch2 = 0x8000000;
// A negative flag: when clear, the question stays on. The detection behind it belongs to
// kWord1UninstallSupport.
constexpr std::uint32_t kWord1NoExistingInstallQuestion = 0x10000000;
constexpr std::uint32_t kWord1NoBackgroundWindow = 0x20000000;
// Bit 31, the sign bit of a signed 32-bit integer. Keep the word unsigned or test with != 0, since
// a signed value with this bit is negative and fails a test for > 0.
constexpr std::uint32_t kWord1ConfirmFolder = 0x80000000u;

// Flag word 2 (high half of ProductFlags).
constexpr std::uint32_t kWord2TestDataChecksums = 0x1;
// Numbering starts again in word 2: 0x2 here is bit 33 of ProductFlags, yet
// kWord1UninstallerStartMenuLink is 0x2 as well. The compiler cannot tell the words apart, so a
// mask tested against the wrong word silently tests another flag.
constexpr std::uint32_t kWord2UninstallerDesktopLink = 0x2;
constexpr std::uint32_t kWord2ErrorsInAutomaticMode = 0x8;
constexpr std::uint32_t kWord2CompareInstalledVersions = 0x10;
constexpr std::uint32_t kWord2LocalFoldersOnly = 0x20;
constexpr std::uint32_t kWord2UninstallerDataFolderLink = 0x40;
constexpr std::uint32_t kWord2WholeScreen = 0x100;
constexpr std::uint32_t kWord2AskRestartInAutomaticMode = 0x200;
constexpr std::uint32_t kWord2KeepTitleOnLanguageChoice = 0x400;
constexpr std::uint32_t kWord2NoGreetingPage = 0x800;
// This one warns, and against WarnVersion; kWord1RequireMinimumVersion demands a minimum and uses
// MinimumInstalledVersion.
constexpr std::uint32_t kWord2WarnOlderVersion = 0x1000;
constexpr std::uint32_t kWord2RestartAfterUninstall = 0x2000;
constexpr std::uint32_t kWord2SaveReadmeFiles = 0x4000;
constexpr std::uint32_t kWord2SaveLicenseFiles = 0x8000;
constexpr std::uint32_t kWord2Target64Bit = 0x10000;
constexpr std::uint32_t kWord2HideFileNames = 0x20000;
constexpr std::uint32_t kWord2GrantFullAccess = 0x40000;
constexpr std::uint32_t kWord2ShowProgressWindow = 0x80000;
constexpr std::uint32_t kWord2LicenseSecondTemplate = 0x100000;
constexpr std::uint32_t kWord2ReadmeSecondTemplate = 0x200000;
constexpr std::uint32_t kWord2KeepInstallLog = 0x400000;
constexpr std::uint32_t kWord2RefuseRemovableDrive = 0x800000;
// The milder choice for the same drives: installation goes ahead without uninstall support. With
// 0x800000 also set there is no installation for this bit to affect.
constexpr std::uint32_t kWord2NoUninstallOnRemovable = 0x1000000;
constexpr std::uint32_t kWord2OfferShowLog = 0x2000000;
constexpr std::uint32_t kWord2BindPrograms = 0x4000000;
constexpr std::uint32_t kWord2LogStartMenuLink = 0x8000000;
// A cancelled or failed installation undoes what it did. Stubs that do not
// know the bit never test it: setups built with it still install there,
// keeping what was done as before.
constexpr std::uint32_t kWord2RollBack = 0x10000000;
// Installer and uninstaller exit with 0, 3010, 1602 or 1603 instead of 1.
// Earlier stubs test only the bits they know, so they ignore it.
constexpr std::uint32_t kWord2StandardExitCodes = 0x20000000;

// One named bit. `word` is 1 or 2 for the flag words; 0 for a bit of the
// excluded-systems mask.
struct FlagBit {
  // Needed to read `mask`, because the same value occurs in both words: {1, 0x2} and {2, 0x2} are
  // different flags.
  int word;
  // A single bit in every entry of both tables, so a nonzero result of word & mask means the flag
  // is set.
  std::uint32_t mask;
  // Key of findFlagBit, which hands it to strcmp, so it must not be null. Project files use these
  // spellings; after a rename, the old name is no longer found.
  const char* name;
  // Text for people; the lookup does not read it.
  const char* description;
};

// One table serves both words, and findFlagBit returns the first match without looking at `word`,
// so a name must be unique across the two. A new flag needs an entry here besides its constant, or
// its name cannot be looked up. The order of the entries does not matter to the lookup.
constexpr FlagBit kProductFlagTable[] = {
    {1, kWord1RequireMinimumVersion, "RequireMinimumVersion",
     "an existing installation must be at least MinimumInstalledVersion"},
    {1, kWord1UninstallerStartMenuLink, "UninstallerStartMenuLink", "start-menu shortcut to the uninstaller"},
    {1, kWord1UninstallSupport, "UninstallSupport",
     "uninstall record, Uninstall.DAT, uninstaller file, registry entries, existing-installation detection"},
    {1, kWord1AskBeforeFontRemoval, "AskBeforeFontRemoval", "the uninstaller asks before removing each font"},
    {1, kWord1PackedData, "PackedData", "data chunks of the data area are packed blocks"},
    {1, kWord1AlwaysWriteLog, "AlwaysWriteLog", "Install.LOG is always written"},
    {1, kWord1ShowFolderPage, "ShowFolderPage", "the folder page is shown (outside automatic mode)"},
    {1, kWord1AutomaticMode, "AutomaticMode", "automatic mode for installation"},
    {1, kWord1AutomaticUninstall, "AutomaticUninstall", "automatic mode for uninstallation"},
    {1, kWord1RemoveWholeFolder, "RemoveWholeFolder",
     "the uninstaller deletes the whole installation folder instead of each file"},
    {1, kWord1RestartReplaceNewFiles, "RestartReplaceNewFiles",
     "an unwritable target is replaced at restart even when it did not exist before"},
    {1, kWord1AddToPath, "AddToPath", "the installation folder is added to the PATH"},
    {1, kWord1RestartRequired, "RestartRequired", "run time: a restart is required"},
    {1, kWord1SaveBackgroundPicture, "SaveBackgroundPicture",
     "the background picture is saved for the uninstaller"},
    {1, kWord1RequireMasterProduct, "RequireMasterProduct", "MasterProduct is present and must be installed"},
    {1, kWord1AskBeforeSharedRemoval, "AskBeforeSharedRemoval",
     "the uninstaller asks before deleting each shared file"},
    {1, kWord1VerifyWrittenFiles, "VerifyWrittenFiles", "every written file is read back and compared"},
    {1, kWord1ClearAttributesOnRetry, "ClearAttributesOnRetry",
     "read-only, hidden and system attributes are cleared after a failed write"},
    {1, kWord1DetailedLog, "DetailedLog", "detailed log lines"},
    {1, kWord1NoCancel, "NoCancel", "the progress window offers no cancel"},
    {1, kWord1NoCompletionMessage, "NoCompletionMessage", "no completion message or summary page"},
    {1, kWord1HidePreInstallBatch, "HidePreInstallBatch", "the pre-installation batch runs hidden"},
    {1, kWord1HidePostInstallBatch, "HidePostInstallBatch", "the post-installation batch runs hidden"},
    {1, kWord1HideExitBatch, "HideExitBatch", "the installation-exit batch runs hidden"},
    {1, kWord1HideUninstallBatch1, "HideUninstallBatch1", "the first uninstallation batch runs hidden"},
    {1, kWord1HideUninstallBatch2, "HideUninstallBatch2", "the second uninstallation batch runs hidden"},
    {1, kWord1NoExistingInstallQuestion, "NoExistingInstallQuestion", "no question about an existing installation"},
    {1, kWord1NoBackgroundWindow, "NoBackgroundWindow", "no background window"},
    {1, kWord1ConfirmFolder, "ConfirmFolder", "the user confirms the chosen folder on the folder page"},

    {2, kWord2TestDataChecksums, "TestDataChecksums", "image and data-chunk checksums are tested"},
    {2, kWord2UninstallerDesktopLink, "UninstallerDesktopLink", "desktop shortcut to the uninstaller"},
    {2, kWord2ErrorsInAutomaticMode, "ErrorsInAutomaticMode", "error messages are shown even in automatic mode"},
    {2, kWord2CompareInstalledVersions, "CompareInstalledVersions",
     "the existing-installation question compares versions"},
    {2, kWord2LocalFoldersOnly, "LocalFoldersOnly", "only local folders may be chosen (no network paths)"},
    {2, kWord2UninstallerDataFolderLink, "UninstallerDataFolderLink",
     "shortcut to the uninstaller in the data folder"},
    {2, kWord2WholeScreen, "WholeScreen", "pages and background use the whole screen instead of the work area"},
    {2, kWord2AskRestartInAutomaticMode, "AskRestartInAutomaticMode",
     "before a restart the user is asked even in automatic mode"},
    {2, kWord2KeepTitleOnLanguageChoice, "KeepTitleOnLanguageChoice",
     "choosing a language does not refresh the background's fallback title"},
    {2, kWord2NoGreetingPage, "NoGreetingPage", "no greeting page"},
    {2, kWord2WarnOlderVersion, "WarnOlderVersion", "warn when an installed version is below WarnVersion"},
    {2, kWord2RestartAfterUninstall, "RestartAfterUninstall", "Windows is restarted after the uninstallation"},
    {2, kWord2SaveReadmeFiles, "SaveReadmeFiles", "readme texts are saved in the installation folder"},
    {2, kWord2SaveLicenseFiles, "SaveLicenseFiles", "license texts are saved in the installation folder"},
    {2, kWord2Target64Bit, "Target64Bit", "64-bit target: no file-system redirection, no \" (x86)\" in defaults"},
    {2, kWord2HideFileNames, "HideFileNames", "the progress window shows a fixed text instead of file names"},
    {2, kWord2GrantFullAccess, "GrantFullAccess",
     "every user gets full access to the installation and shared folders"},
    {2, kWord2ShowProgressWindow, "ShowProgressWindow", "the progress window is shown"},
    {2, kWord2LicenseSecondTemplate, "LicenseSecondTemplate", "license pages use the second page template"},
    {2, kWord2ReadmeSecondTemplate, "ReadmeSecondTemplate", "readme pages use the second page template"},
    {2, kWord2KeepInstallLog, "KeepInstallLog", "the uninstaller keeps Install.LOG"},
    {2, kWord2RefuseRemovableDrive, "RefuseRemovableDrive", "installation to a removable or CD-ROM drive is refused"},
    {2, kWord2NoUninstallOnRemovable, "NoUninstallOnRemovable",
     "uninstall support is switched off on a removable or CD-ROM drive"},
    {2, kWord2OfferShowLog, "OfferShowLog", "the summary page offers to show the log"},
    {2, kWord2BindPrograms, "BindPrograms", "every written program file is bound"},
    {2, kWord2LogStartMenuLink, "LogStartMenuLink", "start-menu shortcut to Install.LOG"},
    {2, kWord2RollBack, "RollBack", "a cancelled or failed installation undoes its changes"},
    {2, kWord2StandardExitCodes, "StandardExitCodes",
     "exit codes 0 (success), 3010 (restart needed), 1602 (cancelled), 1603 (failed) instead of 1"},
};
// Taken from the array itself, so adding or removing an entry needs no change here.
constexpr std::size_t kProductFlagCount = sizeof(kProductFlagTable) / sizeof(kProductFlagTable[0]);

// Bits of ExcludedSystems: installation is refused on the marked systems.
constexpr std::uint32_t kSystemOther = 0x1;
// Systems are marked one by one, with no notion of "this and older": refusing Windows 95, 98 and
// Me takes 0x4 | 0x8 | 0x10 = 0x1C.
constexpr std::uint32_t kSystemWin32s = 0x2;
constexpr std::uint32_t kSystemWindows95 = 0x4;
// The minor version counts as a number, not as a decimal fraction: 4.10 comes after 4.9, which
// still belongs to Windows 95.
constexpr std::uint32_t kSystemWindows98 = 0x8;
constexpr std::uint32_t kSystemWindowsMe = 0x10;
constexpr std::uint32_t kSystemWindowsNT3 = 0x20;
constexpr std::uint32_t kSystemWindowsNT4 = 0x40;
constexpr std::uint32_t kSystemWindows2000 = 0x80;
constexpr std::uint32_t kSystemWindowsXP = 0x100;
// Goes by version number, so the 64-bit edition of Windows XP, which is also 5.2, falls under this
// bit and not under kSystemWindowsXP.
constexpr std::uint32_t kSystemWindowsServer2003 = 0x200;
// Shares version 6.0 with Windows Server 2008; the version alone cannot separate the two, so
// workstation or server must be known as well.
constexpr std::uint32_t kSystemWindowsVista = 0x400;
// Covers two server versions, 6.0 and 6.1, so 2008 and 2008 R2 can only be refused together.
constexpr std::uint32_t kSystemWindowsServer2008 = 0x800;
// The highest bit; all thirteen together make 0x1FFF. A later system such as Windows 8 (6.2) has
// no bit of its own and, by the table's wording, counts as kSystemOther.
constexpr std::uint32_t kSystemWindows7 = 0x1000;

// These bits belong to a mask of their own, hence word 0. Lookups are made per table, so a name
// here cannot clash with a product flag.
constexpr FlagBit kExcludedSystemTable[] = {
    {0, kSystemOther, "Other", "any system not listed"},
    {0, kSystemWin32s, "Win32s", "Win32s"},
    {0, kSystemWindows95, "Windows95", "Windows 95 (4.0 to 4.9)"},
    {0, kSystemWindows98, "Windows98", "Windows 98 (4.10 to 4.89)"},
    {0, kSystemWindowsMe, "WindowsMe", "Windows Me (4.90 and above)"},
    {0, kSystemWindowsNT3, "WindowsNT3", "Windows NT 3.x and older NT"},
    {0, kSystemWindowsNT4, "WindowsNT4", "Windows NT 4.0"},
    {0, kSystemWindows2000, "Windows2000", "Windows 2000 (5.0)"},
    {0, kSystemWindowsXP, "WindowsXP", "Windows XP (5.1)"},
    {0, kSystemWindowsServer2003, "WindowsServer2003", "Windows Server 2003 and other 5.2 systems"},
    {0, kSystemWindowsVista, "WindowsVista", "Windows Vista (6.0, workstation)"},
    {0, kSystemWindowsServer2008, "WindowsServer2008", "Windows Server 2008 and 2008 R2 (6.0, 6.1 server)"},
    {0, kSystemWindows7, "Windows7", "Windows 7 (6.1, workstation)"},
};
// Must be passed together with kExcludedSystemTable: findFlagBit trusts the count and would read
// past the end if given the longer flag table's count.
constexpr std::size_t kExcludedSystemCount = sizeof(kExcludedSystemTable) / sizeof(kExcludedSystemTable[0]);

// Looks a bit up by name (exact, case-sensitive) in a table; null when absent.
const FlagBit* findFlagBit(const FlagBit* table, std::size_t count, const char* name);
