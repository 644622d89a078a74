// The uninstall record: values under the Windows list of installed
// programs, written at the end of an installation and read back by the
// uninstaller and by a later installation of the same product.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/settings.h"

// Names used in several files are inline: one copy of each text in the stub.
inline constexpr char kUninstallRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// Number value, 1 when the installation folder already held files before
// the product was installed (written after InstallDate, omitted otherwise;
// records without it keep whole-folder removal as it was).
inline constexpr char kFolderHeldFilesValue[] = "FolderHeldFiles";
// The record key of a product below HKEY_LOCAL_MACHINE.
std::string uninstallRecordKey(const std::string& name);

// One value as the writer stores it: a text (REG_SZ, no terminator) or a
// number (REG_DWORD); `remove` deletes it instead (an empty value that is
// omitted when empty).
struct RecordValue {
  std::string name;
  bool number = false;
  std::string text;
  std::uint32_t value = 0;
  bool remove = false;
};

// What the values are made of, gathered from the run.
struct RecordSource {
  std::string uninstallerPath;
  std::string uninstallName;
  std::string productName;
  std::string ownPath;
  std::string sharedDir;
  std::string fontList;
  std::string sharedFilesText;
  std::string fallbackTitle;  // language string 0
  std::string installDir;
  std::string installDate;    // already formatted
  bool folderHeldFiles = false;
};

// The values before the author's registry entries, in the order they are
// stored; then the two that come after them.
std::vector<RecordValue> recordValuesBefore(const Settings& settings, const RecordSource& source);
std::vector<RecordValue> recordValuesAfter(const RecordSource& source);

// The uninstall command: "\"<uninstaller>\" /u:\"<name>\"" (with "/a "
// before "/u" when quiet).
std::string uninstallCommand(const std::string& uninstallerPath, const std::string& name, bool quiet);
// The numbers of a product version such as 2.15.3 (2 and 15); false when
// the version has no point.
bool versionNumbers(const std::string& version, std::int32_t* major, std::int32_t* minor);

// The installer's record step: the uninstaller program (from the image in
// run/install_state.h), the record values, the read-back check and the
// InstallDirValue write.
// Does nothing without uninstall support. Problems go to errorText.
void writeUninstallRecord();

// Looks the product up by its record key name; `installLocation` receives
// its InstallLocation (empty when missing).
bool isProductInstalled(const std::string& name, std::string& installLocation);


// Reads a text value of an open key ("" when missing or not text).
std::string readRecordText(std::uintptr_t key, const std::string& name);
// Reads a number value; `fallback` when missing.
std::uint32_t readRecordNumber(std::uintptr_t key, const std::string& name, std::uint32_t fallback);
