// File-type associations. Every default value the installer overwrites is
// kept first in a backup value named after the installation, so the uninstaller
// can put the user's own association back.
#include "actions/associations.h"

#include <vector>

#include "actions/folder_variables.h"
#include "actions/format_text.h"
#include "actions/registry_key.h"
#include "archive/settings.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "report/install_log.h"
#include "run/options.h"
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

// What the association lines so far say a key and its default value are:
// the letters they list as created there, and whether a line of an earlier
// version (which lists nothing) names it.
struct Listed {
  std::string letters;
  bool untracked = false;
  bool has(char c) const { return letters.find(c) != std::string::npos; }
  // The default value under the key of upper-case `letter` is the
  // product's own: created by an earlier installation (or an earlier
  // association of this one), or in a key it created. A line of an earlier
  // version is undone by the rule that a default without a backup is ours,
  // so for its type and verb the same holds here.
  bool ownsValue(char letter) const { return untracked || has(letter) || has(lower(letter)); }
  static char lower(char letter) { return static_cast<char>(letter - 'A' + 'a'); }
};

std::string foldCase(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The association lines of this call, parsed once: the raw text line by
// line (a line the reader drops stays exactly as it was), where the line of
// each association stands, and what the lines list per key: the extension
// (E e), the type (T t, I i, S s) and the verb (V v, C c).
class ListedLines {
 public:
  explicit ListedLines(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find("\r\n", at);
      std::size_t next = end == std::string::npos ? text.size() : end + 2;
      raw_.push_back(text.substr(at, next - at));
      AssociationEntry entry;
      if (parseAssociationLine(text.substr(at, (end == std::string::npos ? text.size() : end) - at), &entry))
        note(entry, raw_.size() - 1);
      at = next;
    }
  }

  const Listed& extension(const std::string& extension) { return listed(extensions_, foldCase(extension)); }
  const Listed& type(const std::string& type) { return listed(types_, foldCase(type)); }
  const Listed& verb(const std::string& type, const std::string& verb) {
    return listed(verbs_, verbName(type, verb));
  }

  // Adds the line of an association. A reinstallation starts from the
  // earlier record's lines: the same association joins its line (only that
  // line is rewritten), so that what the first installation created stays
  // listed as created. A line of an earlier version stays in its form.
  void add(const AssociationEntry& entry) {
    Line* known = lineNamed(lineName(entry));
    if (!known) {
      const std::string line = associationLine(entry);
      raw_.push_back(line);
      AssociationEntry parsed;
      if (parseAssociationLine(line.substr(0, line.size() - 2), &parsed)) note(parsed, raw_.size() - 1);
      return;
    }
    AssociationEntry& joined = known->entry;
    if (!joined.tracked) return;
    for (char c : entry.created)
      if (joined.created.find(c) == std::string::npos) joined.created += c;
    raw_[known->at] = associationLine(joined);
    noteLetters(joined);
  }

  std::string text() const {
    std::string out;
    for (const std::string& line : raw_) out += line;
    return out;
  }

 private:
  struct Line {
    std::string name;  // lineName
    AssociationEntry entry;
    std::size_t at;
  };
  struct NamedListed {
    std::string name;  // folded key, or verbName
    Listed listed;
  };

  // Short lists searched in turn: a product has a few associations, and a
  // map per value type would bring code of its own into the stub.
  Line* lineNamed(const std::string& name) {
    for (Line& line : lines_)
      if (line.name == name) return &line;
    return nullptr;
  }
  static Listed& listed(std::vector<NamedListed>& list, const std::string& name) {
    for (NamedListed& item : list)
      if (item.name == name) return item.listed;
    list.push_back({name, Listed()});
    return list.back().listed;
  }

  static std::string verbName(const std::string& type, const std::string& verb) {
    return foldCase(type) + '\n' + foldCase(verb);
  }
  static std::string lineName(const AssociationEntry& e) {
    return foldCase(e.extensionKey) + '\n' + verbName(e.typeKey, e.verb);
  }

  // A line as the uninstaller reads it (the lines it drops count for
  // nothing); the first of equal lines is the one an association joins.
  void note(const AssociationEntry& entry, std::size_t at) {
    std::string name = lineName(entry);
    if (!lineNamed(name)) lines_.push_back({std::move(name), entry, at});
    noteLetters(entry);
  }

  // An earlier version's line makes the type's and the verb's values ours,
  // not the extension's: when an upgrade links the extension to a new type,
  // the old type's name goes into the backup, so that the old line's rule
  // finds its own type there again and unlinks it.
  void noteLetters(const AssociationEntry& e) {
    // Three lists: a push onto one leaves the others' entries in place.
    Listed* keys[] = {&listed(extensions_, foldCase(e.extensionKey)), &listed(types_, foldCase(e.typeKey)),
                      &listed(verbs_, verbName(e.typeKey, e.verb))};
    for (Listed* listed : keys) {
      listed->untracked = listed->untracked || (!e.tracked && listed != keys[0]);
      for (char c : e.created)
        if (!listed->has(c)) listed->letters += c;
    }
  }

  std::vector<std::string> raw_;
  std::vector<Line> lines_;  // the first line of each association
  std::vector<NamedListed> extensions_, types_, verbs_;
};

// What one association made, as the letters of the uninstall data line:
// a key it created in upper case, a default value it created (there was
// none before) in lower case. A value that the lines so far list as the
// product's stays listed, with its key where that is listed too: an
// upgrade that changes a value must still take it away.
struct Made {
  std::string letters;
  void add(char c) {
    if (letters.find(c) == std::string::npos) letters += c;
  }
  void key(int opened, char letter) {
    if (opened == kRegCreated) add(letter);
  }
  void value(bool created, char letter) {
    if (created) add(Listed::lower(letter));
  }
  void keep(const Listed& listed, char letter) {
    if (listed.has(letter)) add(letter);
    if (listed.has(letter) || listed.has(Listed::lower(letter))) add(Listed::lower(letter));
  }
};

// SetWithBackup, noting a default value that was not there before. A value
// the lines list as ours is no other program's: it gets no backup, or the
// uninstaller would put the earlier version's value back and never remove
// the keys.
bool setDefault(RegistryKey& key, const std::string& text, const std::string& backupName, Made& made, char letter,
                const Listed& listed) {
  bool created = false;
  const bool ours = listed.ownsValue(letter);
  bool set = SetWithBackup(key, text, backupName, &created, ours);
  made.value(set && created, letter);
  if (set) made.keep(listed, letter);
  return set;
}

// Makes one association. kEnded: the record ended before any type key was
// touched, with its own problem line.
Outcome associate(const FileAssociation& record, const std::string& extension, const std::string& backupName,
                  ListedLines& lines, std::string* typeName, Made& made) {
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
        if (!setDefault(extensionKey, *typeName, backupName, made, 'E', lines.extension(extension))) return kNotMade;
      }
    }
  }
  const Listed& type = lines.type(*typeName);
  const Listed& verb = lines.verb(*typeName, record.Verb);
  RegistryKey typeKey;
  int opened = typeKey.open(plat::kHkeyClassesRoot, *typeName, 0, kAccess);
  if (opened == kRegOpenFailed) return kNotMade;
  made.key(opened, 'T');
  if (ownType && !IsBlankName(record.TypeDescription))
    setDefault(typeKey, record.TypeDescription, backupName, made, 'T', type);
  if (!IsBlankName(record.Icon) && (opened = typeKey.openSubKey("DefaultIcon", 0, kAccess)) != kRegOpenFailed) {
    made.key(opened, 'I');
    std::string icon = record.Icon;
    ExpandFolderVariables(icon);
    setDefault(typeKey, icon, backupName, made, 'I', type);
    typeKey.close();
  }
  if ((opened = typeKey.openSubKey("shell", 0, kAccess)) == kRegOpenFailed) return kNotMade;
  made.key(opened, 'S');
  if (record.AssociationFlags & 0x1) setDefault(typeKey, record.Verb, backupName, made, 'S', type);
  if ((opened = typeKey.openSubKey(record.Verb, 0, kAccess)) == kRegOpenFailed) return kNotMade;
  made.key(opened, 'V');
  // The verb may be another product's (an existing type's "open"): its menu
  // text is kept like every other value, or the uninstaller could not give
  // it back.
  setDefault(typeKey, record.VerbLabel, backupName, made, 'V', verb);
  if ((opened = typeKey.openSubKey("command", 0, kAccess)) == kRegOpenFailed) return kNotMade;
  made.key(opened, 'C');
  std::string command = record.Command;
  ExpandFolderVariables(command);
  return setDefault(typeKey, command, backupName, made, 'C', verb) && extensionLinked ? kMade : kNotMade;
}

}  // namespace

std::string AssociationBackupName(const std::string& product) {
  std::string name;
  for (char c : product + " Backup")
    if (c != '\\' && c != '\r' && c != '\n' && c != '\t') name += c;
  return name;
}

bool SetWithBackup(RegistryKey& key, const std::string& text, const std::string& backupName, bool* created,
                   bool ours) {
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
  const bool same = current.holdsText(text);
  if (current.present && !same && !ours && !backup.present && !key.writeValue(backupName, current)) return false;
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
  ListedLines lines(associationLines);
  for (const FileAssociation& record : settings.FileAssociations) {
    if (record.Extension.empty() || (!record.Language.empty() && record.Language != language)) continue;
    std::string extension = record.Extension[0] == '.' ? record.Extension : "." + record.Extension;
    std::string typeName;
    Made made;
    Outcome outcome = associate(record, extension, backupName, lines, &typeName, made);
    if (outcome == kEnded) continue;
    AssociationEntry entry{extension, typeName, record.Verb, true, made.letters};
    lines.add(entry);
    if (outcome == kNotMade) errorText += FormatText("Failed to associate file type:  \"%s\".\r\n\r\n", extension.c_str());
  }
  associationLines = lines.text();
  plat::shChangeNotify(kShcneAssocChanged, 0);
}
