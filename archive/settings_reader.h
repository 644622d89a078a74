// Reading the settings block.
//
// readSettings reads the unpacked block field by field into a Settings
// record, applies the read-time defaults where they stand in the block, and
// checks every limit. It is pure: whatever it needs from the rest of the
// program (the command-line options it completes, the background window, the
// file-system redirection, folder lookups) comes in through
// SettingsReadContext, so that the builder's `inspect` and the native tests
// run the same code as the installer. The installer's own entry point, which
// ends the run on a damaged block, is loadSettings (archive/settings_load.h).
#pragma once

#include <cstdint>
#include <string>

#include "archive/settings.h"
#include "archive/settings_stream.h"

// Damaged-block codes; users quote them, so they never change.
enum SettingsError : int {
  kSettingsOk = 0,
  kErrorPhaseDelay = 19,          // PhaseDelay above 9999
  kErrorVolumeBaseName = 21,      // VolumeBaseName blank
  kErrorUninstallerPatch = 23,    // patch length negative or above the executable's size
  kErrorLicenseCount = 24,        // license text count outside 0..20
  kErrorSettingsChecksum = 25,    // checksum of the block differs from SettingsCheck
  kErrorReadmeCount = 26,         // readme text count outside 0..20
  kErrorLanguageCount = 30,       // LanguageCount 0 or above 200
  kErrorStringCount = 31,         // StringCount outside 1..10000
  kErrorEndMarker = 32,           // end marker missing or wrong
  kErrorAssociationCount = 36,    // association count outside 0..10000
  kErrorRegistryCount = 37,       // registry entry count outside 0..10000
  kErrorFileDeletionCount = 38,   // more than 1001 deletion records
  kErrorBitmapSize = 39,          // BitmapSize outside 0..100
  kErrorAutoCloseCount = 41,      // more than 1000 window-close records
  kErrorShortcutCount = 48,       // shortcut count outside 0..10000
};

// What readSettings needs from the running system. Every hook is called at
// the point of the block where the action stands, with the fields read so
// far already in the Settings record.
class SettingsEnvironment {
 public:
  virtual ~SettingsEnvironment() = default;
  // After DialogPosition, unless word 1 kWord1NoBackgroundWindow: create the
  // background window from the fields read so far. It exists before the
  // block's checksum is compared, so every later damage report has an owner.
  virtual void createBackgroundWindow(const Settings& settings) = 0;
  // After ProductDescription, when word 2 kWord2Target64Bit is set: switch
  // off the 32-bit file-system redirection (keeping what is needed to switch
  // it on again). False when that is impossible; the bit is then cleared.
  virtual bool disableFsRedirection() = 0;
  // The folder a relative SharedPath is taken in: the Common Files folder,
  // in 64-bit mode with its first " (x86)" removed.
  virtual std::string sharedFolderBase(bool target64) = 0;
  // The folder a relative DefaultInstallDir is taken in: the Program Files
  // folder, in 64-bit mode with a trailing " (x86)" removed.
  virtual std::string installFolderBase(bool target64) = 0;
  // The Windows folder, which replaces "<os>" in DefaultInstallDir.
  virtual std::string windowsFolder() = 0;
  // Folder variables of a text expanded ("%ProgramsDir%" and the rest).
  virtual std::string expandFolderVariables(const std::string& text) = 0;
  // `path` made absolute against `base` (unchanged when already absolute).
  virtual std::string resolveRelative(const std::string& path, const std::string& base) = 0;
};

struct SettingsReadContext {
  // The archive header's check word: the block's expected checksum.
  std::uint32_t settingsCheck = 0;
  // Size of the running executable, the bound of UninstallerPatch; negative
  // when unknown (only a negative patch length is refused then).
  std::int64_t ownFileSize = -1;

  // Process-wide options the block completes; each may be null.
  std::string* productName = nullptr;    // in: /n (or empty); filled from ProductName while empty
  std::string* uninstallName = nullptr;  // out: UninstallKey, or productName when that is blank
  bool* automaticMode = nullptr;         // set (never cleared) by word 1 kWord1AutomaticMode

  // The running system; null runs no system action (no window, no
  // redirection, and relative folders stay as they are).
  SettingsEnvironment* environment = nullptr;

  // False keeps every field exactly as stored: no defaults, no folder
  // resolution, no line-break normalisation, no system action. `inspect`
  // and the writer's round trip use it.
  bool applyReadActions = true;
};

// Reads the block held by `stream` from its position into `out` (which is
// reset first). Returns kSettingsOk or the code of the first failing check;
// on failure `out` holds the fields read until then.
int readSettings(SettingsStream* stream, const SettingsReadContext& context, Settings* out);

// True when the text is empty or holds only spaces, CR, LF and TAB.
bool isBlankText(const std::string& text);
