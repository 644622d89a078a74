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
#include "uninstall/uninstall_data.h"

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

// What one association made, as the letters of the uninstall data line:
// a key it created in upper case, a default value it created (there was
// none before) in lower case.
struct Made {
  std::string letters;
  void key(int opened, char letter) {
    if (opened == kRegCreated) letters += letter;
  }
  void value(bool created, char letter) {
    if (created) letters += static_cast<char>(letter - 'A' + 'a');
  }
};

// SetWithBackup, noting a default value that was not there before.
bool setDefault(RegistryKey& key, const std::string& text, const std::string& backupName, Made& made, char letter) {
  bool created = false;
  bool set = SetWithBackup(key, text, backupName, &created);
  made.value(set && created, letter);
  return set;
}

// Makes one association. kEnded: the record ended before any type key was
// touched, with its own problem line.
Outcome associate(const FileAssociation& record, const std::string& extension, const std::string& backupName,
                  std::string* typeName, Made& made) {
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
        made.key(opened, 'E');
        if ((*typeName)[0] == '!') typeName->erase(0, 1);
        if (!setDefault(extensionKey, *typeName, backupName, made, 'E')) return kNotMade;
      }
    }
  }
  RegistryKey typeKey;
  int opened = typeKey.open(plat::kHkeyClassesRoot, *typeName, 0, kAccess);
  if (opened == kRegOpenFailed) return kNotMade;
  made.key(opened, 'T');
  if (ownType && !IsBlankName(record.TypeDescription))
    setDefault(typeKey, record.TypeDescription, backupName, made, 'T');
  if (!IsBlankName(record.Icon) && (opened = typeKey.openSubKey("DefaultIcon", 0, kAccess)) != kRegOpenFailed) {
    made.key(opened, 'I');
    std::string icon = record.Icon;
    ExpandFolderVariables(icon);
    setDefault(typeKey, icon, backupName, made, 'I');
    typeKey.close();
  }
  if ((opened = typeKey.openSubKey("shell", 0, kAccess)) == kRegOpenFailed) return kNotMade;
  made.key(opened, 'S');
  if (record.AssociationFlags & 0x1) setDefault(typeKey, record.Verb, backupName, made, 'S');
  if ((opened = typeKey.openSubKey(record.Verb, 0, kAccess)) == kRegOpenFailed) return kNotMade;
  made.key(opened, 'V');
  // The verb may be another product's (an existing type's "open"): its menu
  // text is kept like every other value, or the uninstaller could not give
  // it back.
  setDefault(typeKey, record.VerbLabel, backupName, made, 'V');
  if ((opened = typeKey.openSubKey("command", 0, kAccess)) == kRegOpenFailed) return kNotMade;
  made.key(opened, 'C');
  std::string command = record.Command;
  ExpandFolderVariables(command);
  return setDefault(typeKey, command, backupName, made, 'C') && extensionLinked ? kMade : kNotMade;
}

// Adds the line of an association. A reinstallation starts from the earlier
// record's lines: the same association joins its line, so that what the
// first installation created stays listed as created (this one finds it
// there). A line of an earlier version stays in its form.
void addLine(const AssociationEntry& entry) {
  UninstallContent listed = parseUninstallData("[Associations]\r\n" + associationLines);
  std::string lines;
  bool joined = false;
  for (AssociationEntry known : listed.associations) {
    if (!joined && EqualsIgnoringCase(known.extensionKey, entry.extensionKey) &&
        EqualsIgnoringCase(known.typeKey, entry.typeKey) && EqualsIgnoringCase(known.verb, entry.verb)) {
      joined = true;
      for (char c : entry.created)
        if (known.tracked && known.created.find(c) == std::string::npos) known.created += c;
    }
    lines += associationLine(known);
  }
  // Lines the reader drops (a blank verb) are written as they come, as before.
  associationLines = joined ? lines : associationLines + associationLine(entry);
}

}  // namespace

std::string AssociationBackupName(const std::string& product) {
  std::string name;
  for (char c : product + " Backup")
    if (c != '\\' && c != '\r' && c != '\n' && c != '\t') name += c;
  return name;
}

bool SetWithBackup(RegistryKey& key, const std::string& text, const std::string& backupName, bool* created) {
  // The old default is overwritten only once it is safe in the backup: a
  // value that could not be read, or a backup that could not be written,
  // would otherwise lose another program's setting for good. The backup
  // keeps the value's own type (an expandable icon path stays expandable)
  // and is made for every value that differs from ours, a blank one too:
  // the uninstaller then gives back exactly what was there.
  // A backup that is there already holds what was there before the
  // product's first write (a second association of the same type, a
  // reinstallation): it is never replaced by a value of ours.
  RegistryValue current, backup;
  if (!key.readValue("", &current) || !key.readValue(backupName, &backup)) return false;
  if (created) *created = !current.present;
  const bool ours = current.holdsText(text);
  if (current.present && !ours && !backup.present && !key.writeValue(backupName, current)) return false;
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
    Made made;
    Outcome outcome = associate(record, extension, backupName, &typeName, made);
    if (outcome == kEnded) continue;
    AssociationEntry entry{extension, typeName, record.Verb, true, made.letters};
    addLine(entry);
    if (outcome == kNotMade) errorText += FormatText("Failed to associate file type:  \"%s\".\r\n\r\n", extension.c_str());
  }
  plat::shChangeNotify(kShcneAssocChanged, 0);
}
