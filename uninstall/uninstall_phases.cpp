// Undoing associations, fonts, shared files, the product key and firewall
// exceptions.
#include "uninstall/uninstall_phases.h"

#include <cstdlib>

#include "actions/associations.h"
#include "actions/firewall.h"
#include "actions/folder_variables.h"
#include "actions/fonts.h"
#include "actions/registry_key.h"
#include "actions/type_libraries.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "report/install_log.h"
#include "report/ui_hooks.h"
#include "run/options.h"
#include "sg_core/file_tests.h"
#include "sg_core/paths.h"
#include "sg_core/remove_rename.h"
#include "ui/pages.h"

namespace {

using plat::KeyHandle;

KeyHandle openKey(KeyHandle root, const std::string& path) {
  KeyHandle key = 0;
  return plat::regOpenKeyEx(root, path, plat::kKeyAllAccess, &key) == 0 ? key : 0;
}

bool isBlank(const std::string& text) { return text.find_first_not_of(" \r\n\t") == std::string::npos; }

// Makes the first backup of the names the key's default value again, with
// the backup's own type (an expandable icon path stays expandable); true
// when it did. Records of earlier versions never hold a blank backup that
// counts, so for them (`blankToo` false) a blank one is passed over.
bool restoreDefault(KeyHandle key, const BackupNames& names, bool blankToo = false) {
  for (const std::string& name : names) {
    std::uint32_t type = 0;
    std::string backup;
    // Byte for byte: the backup is another program's value as it was.
    if (plat::regQueryValueRaw(key, name, &type, &backup) != 0 || (!blankToo && isBlank(backup.c_str()))) continue;
    plat::regSetValueRaw(key, "", type, backup);
    plat::regDeleteValue(key, name);
    return true;
  }
  return false;
}

void dropBackups(KeyHandle key, const BackupNames& names) {
  for (const std::string& name : names) plat::regDeleteValue(key, name);
}

bool restoreSubkeyDefault(KeyHandle root, const std::string& path, const BackupNames& backupNames) {
  bool restored = false;
  if (KeyHandle key = openKey(root, path)) {
    restored = restoreDefault(key, backupNames);
    plat::regCloseKey(key);
  }
  return restored;
}

// No subkeys, and no values except perhaps the default one. A default value
// the installation wrote without a backup (a description, a default verb) is
// its own; counting it would keep the key, and the extension key with it,
// forever.
bool onlyDefaultLeft(KeyHandle key) {
  std::string name;
  if (plat::regEnumKey(key, 0, &name) == 0) return false;
  if (plat::regEnumValue(key, 0, &name) != 0) return true;
  return name.empty() && plat::regEnumValue(key, 1, &name) != 0;
}

void deleteIfEmpty(KeyHandle root, const std::string& path, bool defaultIsOurs) {
  KeyHandle key = openKey(root, path);
  if (!key) return;
  bool empty = defaultIsOurs ? onlyDefaultLeft(key) : keyIsEmpty(key);
  plat::regCloseKey(key);
  if (empty) plat::regDeleteKey(root, path);
}

void undoVerb(const std::string& type, const std::string& verb, const BackupNames& backupNames) {
  const KeyHandle root = plat::kHkeyClassesRoot;
  std::string shell = type + "\\shell";
  std::string verbKey = shell + "\\" + verb;
  const bool shellRestored = restoreSubkeyDefault(root, shell, backupNames);
  KeyHandle key = 0;
  bool keepVerb = false;
  if (plat::regCreateKeyEx(root, verbKey + "\\command", plat::kKeyAllAccess, &key, nullptr) == 0) {
    keepVerb = restoreDefault(key, backupNames);
    plat::regCloseKey(key);
  }
  if (keepVerb) {
    restoreSubkeyDefault(root, verbKey, backupNames);  // the verb's own menu text
  } else {
    deleteKeyTree(root, verbKey);
  }
  deleteIfEmpty(root, shell, !shellRestored);
}

// An extension without a backup loses the link to the type, and the key
// itself when nothing else is left in it. An extension that names another
// type was never changed by the installation (its key could not be opened
// then, or another program has taken it over since) and stays as it is.
void unlinkExtension(const std::string& extension, const std::string& type) {
  const KeyHandle root = plat::kHkeyClassesRoot;
  KeyHandle key = openKey(root, extension);
  if (!key) return;
  std::uint32_t kind = 0;
  std::string current;
  const bool ours = plat::regQueryValueEx(key, "", &kind, &current) == 0 &&
                    EqualsIgnoringCase(std::string(current.c_str()), type);
  if (ours) plat::regDeleteValue(key, "");
  const bool empty = ours && keyIsEmpty(key);
  plat::regCloseKey(key);
  if (empty) plat::regDeleteKey(root, extension);
}

// An association line that tells what the installation created: each
// default value gets its backup back, or goes when the installation created
// it, or stays as it is (it was there and equal to ours); each key the
// installation created goes when nothing else is left in it. Deepest first.
void undoTrackedAssociation(const AssociationEntry& entry, const BackupNames& backupNames) {
  const KeyHandle root = plat::kHkeyClassesRoot;
  auto made = [&entry](char letter) { return entry.created.find(letter) != std::string::npos; };
  const std::string shell = entry.typeKey + "\\shell";
  const std::string verb = shell + "\\" + entry.verb;
  const struct {
    std::string path;
    char key;
    char value;
  } levels[] = {{verb + "\\command", 'C', 'c'}, {verb, 'V', 'v'}, {shell, 'S', 's'},
                {entry.typeKey + "\\DefaultIcon", 'I', 'i'}, {entry.typeKey, 'T', 't'}};
  for (const auto& level : levels) {
    KeyHandle key = openKey(root, level.path);
    if (!key) continue;
    if (!restoreDefault(key, backupNames, true) && made(level.value)) plat::regDeleteValue(key, "");
    const bool empty = made(level.key) && keyIsEmpty(key);
    plat::regCloseKey(key);
    if (empty) plat::regDeleteKey(root, level.path);
  }
  // The extension is given back only while it still names our type: one
  // that another program has taken over since keeps its new type.
  KeyHandle key = openKey(root, entry.extensionKey);
  if (!key) return;
  std::uint32_t kind = 0;
  std::string current;
  const bool namesOurs = plat::regQueryValueEx(key, "", &kind, &current) == 0 &&
                         EqualsIgnoringCase(std::string(current.c_str()), entry.typeKey);
  if (!namesOurs)
    dropBackups(key, backupNames);
  else if (!restoreDefault(key, backupNames, true) && made('e'))
    plat::regDeleteValue(key, "");
  const bool empty = made('E') && keyIsEmpty(key);
  plat::regCloseKey(key);
  if (empty) plat::regDeleteKey(root, entry.extensionKey);
}

// The keys of a line from the record: none of them may be empty or have
// empty parts, or a deletion could reach HKEY_CLASSES_ROOT or a whole type.
bool safeEntry(const AssociationEntry& entry) {
  return IsSafeKeyPath(entry.extensionKey) && IsSafeKeyPath(entry.typeKey) && IsSafeKeyPath(entry.verb);
}

std::string fontsKeyPath() {
  plat::OsVersion os;
  bool nt = !plat::getVersionEx(&os) || os.platformId == 2;
  return nt ? "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts" : "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
}

// One double-quoted token from `at`, after blanks; "" doubles to one quote.
bool readToken(const std::string& text, std::size_t& at, std::string& token) {
  token.clear();
  while (at < text.size() && text[at] == ' ') ++at;
  if (at >= text.size() || text[at] != '"') return false;
  for (++at; at < text.size(); ++at) {
    if (text[at] != '"') {
      token += text[at];
    } else if (at + 1 < text.size() && text[at + 1] == '"') {
      token += '"';
      ++at;
    } else {
      ++at;
      return true;
    }
  }
  return true;  // an unclosed last token still counts
}

std::uint32_t dwordOf(const std::string& data) {
  std::uint32_t value = 0;
  for (std::size_t i = data.size() < 4 ? data.size() : 4; i > 0; --i)
    value = (value << 8) | static_cast<std::uint8_t>(data[i - 1]);
  return value;
}

std::string dwordBytes(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

bool onlyDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool keyIsEmpty(std::uintptr_t key) {
  std::string name;
  return plat::regEnumKey(key, 0, &name) != 0 && plat::regEnumValue(key, 0, &name) != 0;
}

bool deleteKeyTree(std::uintptr_t root, const std::string& path) {
  // An empty path (or one with empty parts) would open the root or a parent
  // of the key meant: never deleted.
  if (!IsSafeKeyPath(path)) return false;
  if (KeyHandle key = openKey(root, path)) {
    std::vector<std::string> children;
    std::string name;
    for (std::uint32_t i = 0; plat::regEnumKey(key, i, &name) == 0; ++i) children.push_back(name);
    plat::regCloseKey(key);
    for (const std::string& child : children) deleteKeyTree(root, path + "\\" + child);
  }
  return plat::regDeleteKey(root, path) == 0;
}

BackupNames associationBackupNames(const std::string& productName, const std::string& recordName) {
  BackupNames names{AssociationBackupName(productName)};
  if (!IsBlankName(recordName) && !EqualsIgnoringCase(productName, recordName))
    names.push_back(AssociationBackupName(recordName));
  return names;
}

void undoAssociations(const std::vector<AssociationEntry>& entries, const BackupNames& backupNames) {
  const KeyHandle root = plat::kHkeyClassesRoot;
  // Lines of this version are undone last made first, so that a type or
  // shell key that one association created and a later one only used is
  // empty by the time the first one's turn comes.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    if (entry->tracked && safeEntry(*entry)) undoTrackedAssociation(*entry, backupNames);
  for (const AssociationEntry& entry : entries) {
    if (entry.tracked || !safeEntry(entry)) continue;
    bool keepExtension = false;
    if (KeyHandle key = openKey(root, entry.extensionKey)) {
      keepExtension = restoreDefault(key, backupNames);
      plat::regCloseKey(key);
    }
    KeyHandle type = openKey(root, entry.typeKey);
    if (!type) continue;
    const bool typeRestored = restoreDefault(type, backupNames);
    plat::regCloseKey(type);
    // An icon without a backup was ours alone: like a verb without one, it
    // goes, or the type key could never become empty again.
    std::string icon = entry.typeKey + "\\DefaultIcon";
    if (KeyHandle key = openKey(root, icon)) {
      bool restored = restoreDefault(key, backupNames);
      plat::regCloseKey(key);
      if (!restored) deleteKeyTree(root, icon);
    }
    undoVerb(entry.typeKey, entry.verb, backupNames);
    type = openKey(root, entry.typeKey);
    bool typeEmpty = type && (typeRestored ? keyIsEmpty(type) : onlyDefaultLeft(type));
    if (type) plat::regCloseKey(type);
    if (typeEmpty) {
      plat::regDeleteKey(root, entry.typeKey);
      if (!keepExtension) unlinkExtension(entry.extensionKey, entry.typeKey);
    }
  }
}

std::vector<std::pair<std::string, std::string>> parseFontList(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> fonts;
  std::size_t at = 0;
  std::string title, file;
  while (readToken(text, at, title) && !title.empty() && readToken(text, at, file) && !file.empty())
    fonts.emplace_back(title, file);
  return fonts;
}

bool removeFonts(const std::string& fontList, bool ask) {
  bool removed = false;
  std::string fontDir = "%FontDir%";
  ExpandFolderVariables(fontDir);
  for (const auto& font : parseFontList(fontList)) {
    if (ask && !AskYesNo(fillPattern(LanguageString(56), 's', font.first), LanguageString(57))) continue;
    KeyHandle key = openKey(plat::kHkeyLocalMachine, fontsKeyPath());
    if (key) {
      plat::regDeleteValue(key, font.first);
      plat::regCloseKey(key);
    }
    RemoveFontResourceFile(font.second);
    RemoveFile(JoinPath(fontDir, font.second));
    removed = true;
  }
  return removed;
}

std::vector<SharedItem> parseSharedFiles(const std::string& text) {
  std::vector<SharedItem> items;
  std::size_t at = 0;
  while (true) {
    std::size_t open = text.find('"', at);
    if (open == std::string::npos) break;
    std::size_t close = text.find('"', open + 1);
    std::string item = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    at = close == std::string::npos ? text.size() : close + 1;
    SharedItem shared;
    if (!item.empty()) {
      char last = item.back();
      if (last == '^' || last == ' ' || last == '\xA9') {
        shared.marker = last;
        item.pop_back();
      }
    }
    if (item.empty()) break;
    shared.path = item;
    items.push_back(shared);
  }
  return items;
}

void releaseSharedFiles(const std::string& text, bool ask) {
  KeyHandle counts = openKey(plat::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs");
  if (!counts) {
    errorText += "REGISTRY ERROR:  Unable to adjust shared file reference counts.\r\n\r\n";
    return;
  }
  for (const SharedItem& item : parseSharedFiles(text)) {
    std::uint32_t type = 0;
    std::string data;
    if (plat::regQueryValueEx(counts, item.path, &type, &data) != 0) continue;  // not ours to delete
    std::uint32_t count = dwordOf(data);
    if (count > 0) {
      --count;
      if (count == 0)
        plat::regDeleteValue(counts, item.path);
      else
        plat::regSetValueEx(counts, item.path, plat::kRegDword, dwordBytes(count));
    }
    if (count > 0 || item.marker == ' ') continue;
    if (item.marker == '^') {
      std::int32_t result = 0;
      plat::callLibraryFunction(item.path, "DllUnregisterServer", &result);
    } else if (item.marker == '\xA9') {
      UnregisterTypeLibrary(item.path);
    }
    if (!FileExists(item.path)) continue;
    if (ask && !AskYesNo(fillPattern(LanguageString(59), 's', item.path), LanguageString(35))) continue;
    RemoveFile(item.path);
  }
  plat::regCloseKey(counts);
}

void deleteProductKey(std::uintptr_t root, const std::string& productRegistry) {
  if (!IsSafeKeyPath(productRegistry)) return;  // "Software\" itself, or more
  std::string path = "Software\\" + productRegistry;
  bool deleted = deleteKeyTree(root, path);
  for (int i = 0; i < 20 && deleted; ++i) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    std::size_t cut = path.rfind('\\');
    if (cut == std::string::npos) break;
    path.resize(cut);
    KeyHandle key = openKey(root, path);
    bool empty = key && keyIsEmpty(key);
    if (key) plat::regCloseKey(key);
    deleted = empty && plat::regDeleteKey(root, path) == 0;
  }
}

void removeFirewallRules(const std::vector<std::string>& lines) {
  if (FirewallConnect() != 0) return;
  for (const std::string& line : lines) {
    std::vector<std::string> fields = SplitFirewallLine(line);
    // A rule whose keep field was empty had its line break as the fourth
    // piece at installation; read back without the break it has three. It
    // was opened and listed like any other, so it is closed like one.
    if (fields.size() != 4 && fields.size() != 3) continue;
    if (onlyDigits(fields[0])) {
      // A number outside 1..65535 was never opened as a port: nothing to close.
      const int port = FirewallPort(fields[0]);
      const int protocols = port ? FirewallNumber(fields[2]) : 0;
      if (protocols & 1) FirewallClosePort(port, 6);
      if (protocols & 2) FirewallClosePort(port, 17);
    } else {
      std::string program = fields[0];
      ExpandFolderVariables(program);
      FirewallRemoveProgram(program);
    }
  }
  FirewallDisconnect();
}
