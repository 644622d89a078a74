// File-type associations. Every default value the installer overwrites is
// kept first in a backup value named after the installation, so the uninstaller
// can put the user's own association back.
#include "actions/associations.h"

#include "actions/folder_variables.h"
#include "actions/format_text.h"
#include "actions/registry_key.h"
#include "archive/settings.h"
#include "driver/options.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "report/install_log.h"
#include "sg_core/paths.h"

std::string associationLines;

namespace {

constexpr std::uint32_t kAccess = plat::kKeyRead | plat::kKeyWrite;
constexpr std::int32_t kShcneAssocChanged = 0x8000000;

std::string currentLanguageName() {
  const LanguageTable& t = settings.Languages;
  if (t.currentLanguage < 0 || static_cast<std::size_t>(t.currentLanguage) >= t.LanguageNames.size()) return "";
  return t.LanguageNames[static_cast<std::size_t>(t.currentLanguage)];
}

enum Outcome { kEnded, kMade, kNotMade };

// Makes one association. kEnded: the record ended before any type key was
// touched, with its own problem line.
Outcome associate(const FileAssociation& record, const std::string& extension, const std::string& backupName,
               std::string* typeName) {
  *typeName = record.TypeName;
  const bool reuseType = typeName->empty() || (*typeName)[0] == '!';
  bool ownType = true;
  // A type whose extension key could not be opened is still made (the
  // uninstaller removes it), but the extension does not point at it.
  bool extensionLinked = true;
  {
    RegistryKey extensionKey;
    const std::uint32_t openOptions = typeName->empty() ? static_cast<std::uint32_t>(kRegOpenExisting) : 0u;
    int opened = extensionKey.open(plat::kHkeyClassesRoot, extension, openOptions, kAccess);
    if (opened == kRegOpenFailed && reuseType) {
      errorText += FormatText("Association failed/key inaccessible:  \"%s\".\r\n\r\n", extension.c_str());
      return kEnded;
    }
    if (opened == kRegOpenFailed) extensionLinked = false;
    if (opened != kRegOpenFailed) {
      std::string existing;
      if (reuseType) extensionKey.readText("", &existing);
      if (!existing.empty()) {
        *typeName = existing;
        ownType = false;
      } else if (typeName->empty()) {
        errorText += FormatText("Association failed/no label:  \"%s\".\r\n\r\n", extension.c_str());
        return kEnded;
      } else {
        if ((*typeName)[0] == '!') typeName->erase(0, 1);
        if (!SetWithBackup(extensionKey, *typeName, backupName)) return kNotMade;
      }
    }
  }
  RegistryKey typeKey;
  if (typeKey.open(plat::kHkeyClassesRoot, *typeName, 0, kAccess) == kRegOpenFailed) return kNotMade;
  if (ownType && !IsBlankName(record.TypeDescription)) SetWithBackup(typeKey, record.TypeDescription, backupName);
  if (!IsBlankName(record.Icon) && typeKey.openSubKey("DefaultIcon", 0, kAccess) != kRegOpenFailed) {
    std::string icon = record.Icon;
    ExpandFolderVariables(icon);
    SetWithBackup(typeKey, icon, backupName);
    typeKey.close();
  }
  if (typeKey.openSubKey("shell", 0, kAccess) == kRegOpenFailed) return kNotMade;
  if (record.AssociationFlags & 0x1) SetWithBackup(typeKey, record.Verb, backupName);
  if (typeKey.openSubKey(record.Verb, 0, kAccess) == kRegOpenFailed) return kNotMade;
  // The verb may be another product's (an existing type's "open"): its menu
  // text is kept like every other value, or the uninstaller could not give
  // it back.
  SetWithBackup(typeKey, record.VerbLabel, backupName);
  if (typeKey.openSubKey("command", 0, kAccess) == kRegOpenFailed) return kNotMade;
  std::string command = record.Command;
  ExpandFolderVariables(command);
  return SetWithBackup(typeKey, command, backupName) && extensionLinked ? kMade : kNotMade;
}

}  // namespace

std::string AssociationBackupName(const std::string& product) {
  std::string name;
  for (char c : product + " Backup")
    if (c != '\\' && c != '\r' && c != '\n' && c != '\t') name += c;
  return name;
}

bool SetWithBackup(RegistryKey& key, const std::string& text, const std::string& backupName) {
  // The old default is overwritten only once it is safe in the backup: a
  // value that could not be read, or a backup that could not be written,
  // would otherwise lose another program's setting for good.
  std::string current;
  if (!key.readText("", &current) && plat::getLastError() != plat::kErrorFileNotFound) return false;
  if (!IsBlankName(current) && !EqualsIgnoringCase(current, text) && !key.writeText(backupName, current))
    return false;
  return key.writeText("", text);
}

void RegisterAssociations() {
  if (settings.FileAssociations.empty()) return;
  // The backups are named after the uninstall record's key: the uninstaller
  // is always started with that name, while the product name it would read
  // from the record may be missing there (a failed write), and backups it
  // cannot find are lost with the keys that hold them.
  const std::string backupName = AssociationBackupName(IsBlankName(uninstallName) ? productName : uninstallName);
  const std::string language = currentLanguageName();
  for (const FileAssociation& record : settings.FileAssociations) {
    if (record.Extension.empty() || (!record.Language.empty() && record.Language != language)) continue;
    std::string extension = record.Extension[0] == '.' ? record.Extension : "." + record.Extension;
    std::string typeName;
    Outcome outcome = associate(record, extension, backupName, &typeName);
    if (outcome == kEnded) continue;
    associationLines += FormatText("%s~!~%s~!~%s\r\n", extension.c_str(), typeName.c_str(), record.Verb.c_str());
    if (outcome == kNotMade) errorText += FormatText("Failed to associate file type:  \"%s\".\r\n\r\n", extension.c_str());
  }
  plat::shChangeNotify(kShcneAssocChanged, 0);
}
