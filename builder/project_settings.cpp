// The settings tables of a project file. Every Settings field has a key;
// docs/project-file.md lists them with their defaults and limits.
#include <string>

#include "archive/flags.h"
#include "archive/language_table.h"
#include "builder/ansi_text.h"
#include "builder/project_sections.h"
#include "builder/registry_names.h"
#include "sg_core/paths.h"

namespace builder {

namespace {

// The installer opens registry values named by full path only when the path
// starts with a backslash and a root key ("\HKLM\Software\..."). Project
// files may leave that backslash out, as people write such paths; any other
// beginning would make every write of the value fail, so it is refused here.
void readRegistryPath(TableReader& t, const char* key, std::string& path, bool bareNameAllowed) {
  // An empty value is accepted and means no path. When text() fails it has already reported the
  // problem, so leaving here avoids a second message for the same key.
  if (!t.text(key, path) || path.empty()) return;
  // A name without a key is a value of the product's own uninstall record.
  if (bareNameAllowed && path.find('\\') == std::string::npos) return;
  // The stored form begins with a backslash, so "HKLM\Software\App\Dir" becomes
  // "\HKLM\Software\App\Dir". This must come before the loop, because the roots are listed with
  // that backslash.
  if (path[0] != '\\') path.insert(0, 1, '\\');
  static const char* const kRoots[] = {"\\HKLM\\", "\\HKCU\\", "\\HKCR\\", "\\HKU\\", "\\HKCC\\", "\\HKDD\\"};
  // The roots are compared with their closing backslash, so "\HKLMX\Dir" matches none of them.
  // Case is ignored, so "hklm\..." is accepted and stored as typed.
  for (const std::string root : kRoots) {
    if (path.size() < root.size() || !EqualsIgnoringCase(path.substr(0, root.size()), root)) continue;
    // Only the part behind the root is examined. For the message the leading backslash is dropped
    // and the path is turned back into UTF-8, since text() left it in code page 1252.
    const std::string problem = valuePathProblem(path.substr(root.size()));
    if (!problem.empty())
      t.problem(*t.table().get(key), t.path(key) + " \"" + ansiToUtf8(path.substr(1)) + "\" " + problem);
    // The root was recognised, so the search ends here even when the rest of the path was wrong.
    // Going on would add the message about a wrong beginning.
    return;
  }
  t.problem(*t.table().get(key), t.path(key) + " must begin with HKLM\\, HKCU\\, HKCR\\, HKU\\, HKCC\\ or HKDD\\");
}

// A key name (or names joined by "\") that the installer opens and the
// uninstaller may delete. A type name may begin with "!" (use the type the
// extension already has, else the rest of the name).
void readKeyName(TableReader& t, const char* key, std::string& name, bool typeName = false) {
  // An empty name passes. A caller that cannot do without one checks for itself, as the
  // associations do for their extension.
  if (!t.text(key, name) || name.empty()) return;
  // Only the check leaves out the "!"; the stored name keeps it. "!txtfile" is checked as
  // "txtfile", while "!" alone leaves nothing and gets a message of its own. Without typeName a
  // "!" gets no special treatment.
  const std::string keyName = typeName && name[0] == '!' ? name.substr(1) : name;
  const std::string problem = keyName.empty() ? "names no type after \"!\"" : emptyKeyPartProblem(keyName);
  if (!problem.empty()) t.problem(*t.table().get(key), t.path(key) + " \"" + ansiToUtf8(name) + "\" " + problem);
}

// The data of a number value as the installer converts it: an optional
// sign and decimal digits, nothing else. The value is a 32-bit word, so
// -2147483648 to 4294967295 all land on one.
bool isRegistryNumber(const std::string& data) {
  // The index of the first digit: 1 behind a sign, otherwise 0. The test for empty data must come
  // before data[0] is looked at.
  const std::size_t digits = !data.empty() && (data[0] == '+' || data[0] == '-') ? 1 : 0;
  // A sign alone has no digits and is refused. Ten digits are enough for 4294967295, and the
  // limit, which counts leading zeros too, keeps std::stoll below from throwing for a number out
  // of its range.
  if (data.size() == digits || data.size() - digits > 10 ||
      data.find_first_not_of("0123456789", digits) != std::string::npos)
    return false;
  // v is the size of the number without its sign, so the two signs have different limits:
  // "-2147483648" gives 2147483648, which is 0x80000000 and passes, and "-2147483649" does not.
  // Without a minus the limit is 4294967295.
  const long long v = std::stoll(data.substr(digits));
  return data[0] == '-' ? v <= 0x80000000ll : v <= 0xFFFFFFFFll;
}

void readProduct(TableReader& t, Settings& s) {
  t.text("name", s.ProductName);
  t.text("description", s.ProductDescription);
  t.text("publisher", s.Publisher);
  t.text("version", s.DisplayVersion);
  // These three go through readKeyName because they serve as registry key names; the other product
  // values are plain texts with no check beyond that of text().
  readKeyName(t, "registry_key", s.ProductRegistry);
  readKeyName(t, "uninstall_key", s.UninstallKey);
  readKeyName(t, "master_product", s.MasterProduct);
  t.text("minimum_installed_version", s.MinimumInstalledVersion);
  t.text("warn_version", s.WarnVersion);
  t.text("password", s.Password);
}

void readFolders(TableReader& t, ProjectContext& c, Settings& s) {
  t.text("install", s.DefaultInstallDir);
  t.text("shared", s.SharedPath);
  t.text("start_menu", s.ProductStartMenu);
  t.text("data_subfolder", s.UninstallSubdir);
  // A full path is required here; a bare value name is allowed only for the registry records.
  readRegistryPath(t, "install_dir_value", s.InstallDirValue, false);
  t.text("desktop_folder", s.DesktopFolderName);
  std::string icon;
  // text() also returns true for an absent key, so the test for an empty icon decides whether
  // there is a file to read. A name that is not empty can only have come from the key, so get()
  // finds its node.
  if (t.text("desktop_folder_icon", icon) && !icon.empty())
    c.readInput(*t.table().get("desktop_folder_icon"), t.path("desktop_folder_icon"), icon, &s.DesktopFolderIcon);
}

void readFlags(TableReader& t, Settings& s) {
  // Goes through the keys the project holds and looks up each one, so a flag that is not mentioned
  // keeps its default. boolean() marks the key as known, which keeps finish() from reporting it.
  for (auto&& [key, value] : t.table()) {
    const std::string name(key.str());
    const FlagBit* bit = findFlagBit(kProductFlagTable, kProductFlagCount, name.c_str());
    if (!bit) continue;  // finish() reports it
    bool on = false;
    if (!t.boolean(bit->name, on)) continue;
    // The flags are spread over two words, and the table entry tells which one holds the bit. A
    // value of false clears the bit, so a flag that is on by default can be turned off.
    if (bit->word == 1)
      s.ProductFlags.setWord1(bit->mask, on);
    else
      s.ProductFlags.setWord2(bit->mask, on);
  }
}

void readSystem(TableReader& t, Settings& s) {
  if (const toml::array* excluded = t.array("excluded")) {
    for (const toml::node& item : *excluded) {
      // An element that is not a string gets the same treatment as an unknown name: a null bit,
      // and the message with the full list of names. The loop then goes on, so several wrong
      // elements are reported in one run.
      const FlagBit* bit =
          item.is_string() ? findFlagBit(kExcludedSystemTable, kExcludedSystemCount, item.as_string()->get().c_str())
                           : nullptr;
      if (!bit) {
        std::string names;
        for (const FlagBit& b : kExcludedSystemTable) names += std::string(names.empty() ? "" : ", ") + b.name;
        t.problem(item, "system.excluded: not a system name (one of " + names + ")");
        continue;
      }
      // The bits are added to those already set; nothing in this table removes one.
      s.ExcludedSystems |= bit->mask;
    }
  }
  // choice() works on an int, so the byte is copied out and written back. An absent key leaves the
  // copy alone and also returns true, which writes the old value back. The order of the names is
  // the stored numbering: "none" is 0, "required" 1 and "warn" 2.
  int admin = s.AdminRequirement;
  if (t.choice("admin", admin, {"none", "required", "warn"})) s.AdminRequirement = static_cast<std::uint8_t>(admin);
  // Any mode other than 1 counts as 0 here, and that 0 is written back even when the key is
  // absent.
  int mode = s.ShortcutMode == 1 ? 1 : 0;
  if (t.choice("shortcuts_for", mode, {"current-user", "all-users"}))
    s.ShortcutMode = static_cast<std::uint8_t>(mode);
  // exit_codes and rollback are bits of the second flag word. This table is read after [flags], so
  // a value given here has the last word on those two bits; an absent key keeps the bit as it was.
  int exitCodes = s.ProductFlags.word2Has(kWord2StandardExitCodes) ? 1 : 0;
  if (t.choice("exit_codes", exitCodes, {"legacy", "standard"}))
    s.ProductFlags.setWord2(kWord2StandardExitCodes, exitCodes == 1);
  bool rollBack = s.ProductFlags.word2Has(kWord2RollBack);
  if (t.boolean("rollback", rollBack)) s.ProductFlags.setWord2(kWord2RollBack, rollBack);
  bool fromFile = s.ReadDataFromFile != 0;
  if (t.boolean("read_data_from_file", fromFile)) s.ReadDataFromFile = fromFile ? 1 : 0;
  t.integer("phase_delay", s.PhaseDelay, 0, kMaxPhaseDelay);
}

void readWindow(TableReader& t, ProjectContext& c, Settings& s) {
  t.text("taskbar_text", s.TaskbarText);
  t.text("title", s.DisplayTitle);
  t.real("title_size", s.TitleSize, 0, kMaxTextSizeFactor);
  t.colour("title_color", s.TitleColor);
  t.integer("title_shadow", s.TitleShadow, 0, 255);
  t.integer("title_position", s.TitlePosition, 0, 255);
  t.text("title_font", s.TitleFont);
  // The default gradient is for projects that name no colour; one that
  // names only one keeps 0 for the other, as it always has.
  if (t.has("top_color") || t.has("bottom_color")) s.TopColor = s.BottomColor = 0;
  t.colour("top_color", s.TopColor);
  t.colour("bottom_color", s.BottomColor);
  t.integer("picture_size", s.BitmapSize, 0, kMaxBitmapSize);
  t.integer("picture_placement", s.StretchMode, INT32_MIN, INT32_MAX);
  t.integer("progress_position", s.DialogPosition, INT32_MIN, INT32_MAX);
  std::string picture;
  if (t.text("picture", picture) && !picture.empty()) {
    const toml::node& at = *t.table().get("picture");
    std::string bytes;
    if (c.readInput(at, t.path("picture"), picture, &bytes)) {
      // The installer takes a bitmap without its 14-byte file header.
      if (bytes.size() > 14 && bytes[0] == 'B' && bytes[1] == 'M') bytes.erase(0, 14);
      // Measured after the file header is gone: a file of 20 bytes that begins with "BM" has 6
      // left and is refused. The bytes are stored even then, but the reported problem marks the
      // project as wrong.
      if (bytes.size() <= 12) t.problem(at, "window.picture: " + picture + " is not a bitmap");
      s.BackgroundPicture = bytes;
    }
  }
  if (const toml::table* sub = t.subtable("subtitle")) {
    // The nested table needs a reader and a finish() of its own, because the reader of [window]
    // knows only the key "subtitle" and does not look inside it.
    TableReader st(*sub, t.path("subtitle"), t.diagnostics());
    st.integer("position", s.SubtitlePosition, 1, 255);
    st.colour("color", s.SubtitleColor);
    st.real("size", s.SubtitleSize, 0, kMaxTextSizeFactor);
    st.text("text", s.SubtitleText);
    st.text("font", s.SubtitleFont);
    // The range for position starts at 1, so a 0 found here was not read from the project.
    if (s.SubtitlePosition == 0) t.problem(*sub, "window.subtitle needs a position (1 to 255)");
    st.finish();
  }
}

// Text pages: files first, then the inline texts; line breaks become CR LF
// as the page's edit control needs them.
void readTexts(TableReader& t, ProjectContext& c, const char* filesKey, const char* textsKey,
               std::vector<std::string>& out) {
  std::vector<std::string> names, inline_;
  t.texts(filesKey, names);
  t.texts(textsKey, inline_);
  // Null when the files key is absent. names is empty in that case, so the loop below does not use
  // the pointer.
  const toml::node* at = t.table().get(filesKey);
  for (const std::string& name : names) {
    std::string bytes;
    if (c.readInput(*at, t.path(filesKey), name, &bytes)) {
      if (bytes.find('\0') != std::string::npos)
        t.problem(*at, t.path(filesKey) + ": " + ansiToUtf8(name) + " holds a zero byte; texts must be plain ANSI text");
      // A text file written on this side is UTF-8 (perhaps with a byte-order
      // mark); the page shows code page 1252. A file that is not UTF-8 is
      // taken as code page 1252 already.
      if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
      // The conversion can fail in two ways that are told apart by the text of `why`. With "U+" in
      // it a character is reported as a problem; otherwise the bytes stay as they are. The wording
      // of that message in utf8ToAnsi therefore matters here.
      std::string ansi, why;
      if (utf8ToAnsi(bytes, &ansi, &why))
        bytes.swap(ansi);
      else if (why.find("U+") != std::string::npos)
        t.problem(*at, t.path(filesKey) + ": " + ansiToUtf8(name) + ": " + why);
      // A file with a problem still becomes a page, which keeps the page count below in step with
      // the files that could be read.
      out.push_back(bytes);
    }
  }
  out.insert(out.end(), inline_.begin(), inline_.end());
  // Runs over the whole list once the inline texts are in it, so both kinds of page get the same
  // line breaks.
  for (std::string& text : out) normaliseLineBreaks(text);
  // The message points at the files key when there is one, otherwise at the inline texts.
  if (out.size() > static_cast<std::size_t>(kMaxTextPages))
    t.problem(at ? *at : *t.table().get(textsKey), t.path(filesKey) + " and " + textsKey + ": at most " +
                                                     std::to_string(kMaxTextPages) + " pages");
}

void readPages(TableReader& t, ProjectContext& c, Settings& s) {
  readTexts(t, c, "license_files", "license_texts", s.LicenseTexts);
  readTexts(t, c, "readme_files", "readme_texts", s.ReadmeTexts);
  t.text("finish_open", s.FinishOpenTarget);
  t.text("finish_run", s.FinishRunCommand);
}

void readBatches(TableReader& t, Settings& s) {
  t.text("pre_install", s.PreInstallBatch);
  t.text("post_install", s.PostInstallBatch);
  t.text("exit", s.ExitBatch);
  t.text("uninstall_first", s.UninstallBatch1);
  t.text("uninstall_second", s.UninstallBatch2);
  // The batches are stored as one text each, so their line breaks are made uniform here, after all
  // five have been read.
  for (std::string* b : {&s.PreInstallBatch, &s.PostInstallBatch, &s.ExitBatch, &s.UninstallBatch1,
                         &s.UninstallBatch2})
    normaliseLineBreaks(*b);
}

void readUninstall(TableReader& t, ProjectContext& c, Settings& s) {
  t.text("uninstaller_name", s.UninstallerName);
  // The form for "no time", with month 0 and hour -1, the same that time() gives for the value
  // false.
  std::int32_t time[6] = {0, 0, 0, -1, 0, 0};
  // has() must be asked first. time() returns true for an absent key as well, and the setting
  // would then be replaced by "no time".
  if (t.has("uninstaller_time") && t.time("uninstaller_time", time))
    s.UninstallerTime = {time[0], time[1], time[2], time[3], time[4], time[5]};
  std::string patch;
  if (t.text("patch_file", patch) && !patch.empty())
    c.readInput(*t.table().get("patch_file"), t.path("patch_file"), patch, &s.UninstallerPatch);
  t.integer("patch_offset", s.UninstallerPatchOffset, 0, INT32_MAX);
}

// Arrays of tables: each element read by `item`, with its own unknown-key check.
template <typename Item>
void eachTable(TableReader& top, const char* key, Item item) {
  const toml::array* a = top.array(key);
  if (!a) return;
  std::size_t index = 0;
  for (const toml::node& n : *a) {
    // The index also counts elements that are not tables, so a message about "shortcuts[2]" means
    // the third element as written in the project.
    const std::string name = std::string(key) + "[" + std::to_string(index++) + "]";
    if (!n.is_table()) {
      top.problem(n, name + " must be a table, not " + std::string(tomlTypeName(n)));
      continue;
    }
    // A new reader for each element starts with no known keys, so a key read for one record does
    // not hide the same unknown key in another. finish() has to come after item(), which is what
    // marks the keys.
    TableReader t(*n.as_table(), name, top.diagnostics());
    item(t);
    t.finish();
  }
}

// Reads a yes/no key into the 0 or 1 that the records store. The fallback also stands when the
// value has the wrong type, which boolean() has reported by then.
std::uint8_t flagByte(TableReader& t, const char* key, bool fallback) {
  bool v = fallback;
  t.boolean(key, v);
  return v ? 1 : 0;
}

void readRecordLists(TableReader& top, Settings& s) {
  eachTable(top, "shortcuts", [&](TableReader& t) {
    ShortcutRecord r;
    t.text("target", r.Target);
    t.text("name", r.Name);
    t.text("icon", r.Icon);
    t.text("arguments", r.Arguments);
    t.text("working_folder", r.WorkingFolder);
    r.OnDesktop = flagByte(t, "desktop", false);
    r.InStartMenu = flagByte(t, "start_menu", false);
    r.InStartup = flagByte(t, "startup", false);
    t.text("folder", r.Folder);
    r.NoRemoval = flagByte(t, "keep_on_uninstall", false);
    // An incomplete record is reported and still added, as in the lists below; the diagnostics,
    // not the length of the list, tell that the project is wrong.
    if (r.Target.empty()) t.problem(t.table(), t.name() + " needs a target");
    s.Shortcuts.push_back(r);
  });
  if (const toml::table* root = top.subtable("root_shortcut")) {
    TableReader t(*root, "root_shortcut", top.diagnostics());
    t.text("target", s.RootShortcutTarget);
    t.text("name", s.RootShortcutName);
    t.finish();
  }
  eachTable(top, "registry", [&](TableReader& t) {
    UninstallData r;
    readRegistryPath(t, "path", r.ValuePath, true);
    int type = 0;
    t.choice("type", type, {"text", "expand", "number"});
    // The index of the chosen name becomes the registry's own type number: "text" 1, "expand" 2,
    // "number" 4. These match REG_SZ, REG_EXPAND_SZ and REG_DWORD.
    r.Type = type == 1 ? 2 : type == 2 ? 4 : 1;
    // node() marks "data" as known, which the integer branch needs because it never calls text().
    // There the number is stored as decimal text, so 255 becomes "255". An integer given for
    // another type reaches text() and is reported as not being a string.
    const toml::node* data = t.node("data");
    if (data && data->is_integer() && r.Type == 4) {
      const std::int64_t v = data->as_integer()->get();
      if (v < 0 || v > 0xFFFFFFFFll) t.problem(*data, t.path("data") + " must fit 32 bits");
      r.Data = std::to_string(v);
    } else if (data && t.text("data", r.Data) && r.Type == 4 && !r.Data.empty() && !isRegistryNumber(r.Data)) {
      // The installer would read no digits as 0, which deletes the value;
      // an empty data deletes it too, but says so.
      t.problem(*data, t.path("data") + ": \"" + ansiToUtf8(r.Data) +
                           "\" is not a number; type \"number\" needs decimal digits (an optional + or - first) "
                           "that fit 32 bits");
    }
    if (r.ValuePath.empty()) t.problem(t.table(), t.name() + " needs a path");
    s.RegistryEntries.push_back(r);
  });
  eachTable(top, "associations", [&](TableReader& t) {
    FileAssociation r;
    bool defaultVerb = false;
    t.boolean("default_verb", defaultVerb);
    r.AssociationFlags = defaultVerb ? 1 : 0;
    readKeyName(t, "extension", r.Extension);
    // Only the type name may begin with "!"; the extension and the verb are checked in full.
    readKeyName(t, "type_name", r.TypeName, true);
    t.text("description", r.TypeDescription);
    readKeyName(t, "verb", r.Verb);
    t.text("label", r.VerbLabel);
    t.text("command", r.Command);
    t.text("language", r.Language);
    t.text("icon", r.Icon);
    if (r.Extension.empty()) t.problem(t.table(), t.name() + " needs an extension");
    s.FileAssociations.push_back(r);
  });
  std::string rules;
  eachTable(top, "firewall", [&](TableReader& t) {
    std::string subject, name;
    // -1 means that no port was read, which no valid port from 1 to 65535 can be mistaken for.
    std::int64_t port = -1;
    t.integer("port", port, 1, 65535);
    t.text("program", subject);
    t.text("name", name);
    int protocol = 0;
    t.choice("protocol", protocol, {"tcp", "udp", "both"});
    bool keep = false;
    t.boolean("keep_on_uninstall", keep);
    // Both sides are equal when port and program are both missing or both given, and both cases
    // are wrong. After this check a port takes the place of the program as the subject of the
    // rule.
    if ((port < 0) == subject.empty()) t.problem(t.table(), t.name() + " needs either a port or a program");
    if (port >= 0) subject = std::to_string(port);
    // The rule is one line with fields separated by ";", so either character inside a field would
    // shift the fields or split the line.
    for (const std::string* f : {&subject, &name})
      if (f->find_first_of(";\r\n") != std::string::npos)
        t.problem(t.table(), t.name() + ": names and programs must not contain ';' or line breaks");
    if (name.empty()) t.problem(t.table(), t.name() + " needs a name");
    // Subject, name, protocol and keep mark form one line. Port 8080 named "Web" for "udp" without
    // keep gives "8080;Web;2;0" and CR LF: "udp" has index 1, and the stored protocol counts from
    // 1.
    rules += subject + ";" + name + ";" + std::to_string(protocol + 1) + ";" + (keep ? "1" : "0") + "\r\n";
  });
  // Assigned even when the project has no firewall list, so the setting then becomes empty.
  s.FirewallRules = rules;
  eachTable(top, "deletions", [&](TableReader& t) {
    FileDeletion r;
    t.text("pattern", r.Pattern);
    // The index into the names is stored as it is, and the checks below depend on their order: 0
    // needs no value, 1 to 3 compare a date and 4 to 6 a size. A new condition has to fit that
    // grouping.
    int condition = 0;
    t.choice("when", condition,
             {"always", "date-is", "date-from", "date-until", "size-is", "size-at-least", "size-at-most"});
    r.Condition = static_cast<std::uint8_t>(condition);
    t.text("value", r.Value);
    bool atRestart = false;
    t.boolean("at_restart", atRestart);
    r.Flags = atRestart ? 2 : 0;
    if (r.Pattern.empty()) t.problem(t.table(), t.name() + " needs a pattern");
    if (r.Pattern == kFileDeletionsEnd)
      t.problem(t.table(), t.name() + ": the pattern \"" + kFileDeletionsEnd + "\" ends the list in the setup");
    if (condition >= 4 && (r.Value.empty() || r.Value.find_first_not_of("0123456789") != std::string::npos))
      t.problem(t.table(), t.name() + ": value must be a size in bytes (decimal digits)");
    if (condition >= 1 && condition <= 3 && r.Value.empty())
      t.problem(t.table(), t.name() + ": value must be a date");
    s.FileDeletions.push_back(r);
  });
  eachTable(top, "close_windows", [&](TableReader& t) {
    AutoCloseEntry r;
    t.text("class", r.WindowClass);
    t.text("title", r.WindowTitle);
    // A window entry applies before installing unless told otherwise, and before uninstalling only
    // when asked for. Both bits can be set together.
    const bool install = flagByte(t, "before_install", true) != 0;
    const bool uninstall = flagByte(t, "before_uninstall", false) != 0;
    r.Flags = static_cast<std::uint8_t>((install ? kAutoCloseBeforeInstall : 0) |
                                        (uninstall ? kAutoCloseBeforeUninstall : 0));
    if (r.WindowClass == kAutoCloseEnd)
      t.problem(t.table(), t.name() + ": the class \"" + kAutoCloseEnd + "\" ends the list in the setup");
    s.AutoClose.push_back(r);
  });
}

template <typename Read>
void withTable(TableReader& top, const char* key, Read read) {
  // subtable() marks the key as known in the outer reader. An absent table skips read(), so its
  // settings keep their defaults; so does a value that is not a table, after a message.
  if (const toml::table* table = top.subtable(key)) {
    TableReader t(*table, key, top.diagnostics());
    read(t);
    t.finish();
  }
}

}  // namespace

// Reads the tables one after another into the same Settings. `top` is not finished here:
// readLanguages and readFileSets take keys from a top reader too, and finishing it before they
// have run would report their keys as unknown.
void readSettingsTables(TableReader& top, ProjectContext& c, Project* project) {
  Settings& s = project->settings;
  withTable(top, "product", [&](TableReader& t) { readProduct(t, s); });
  withTable(top, "folders", [&](TableReader& t) { readFolders(t, c, s); });
  withTable(top, "flags", [&](TableReader& t) { readFlags(t, s); });
  withTable(top, "system", [&](TableReader& t) { readSystem(t, s); });
  withTable(top, "window", [&](TableReader& t) { readWindow(t, c, s); });
  withTable(top, "pages", [&](TableReader& t) { readPages(t, c, s); });
  withTable(top, "batches", [&](TableReader& t) { readBatches(t, s); });
  withTable(top, "uninstall", [&](TableReader& t) { readUninstall(t, c, s); });
  // Without a name the uninstaller would be written over the data folder itself.
  if (IsBlankName(s.UninstallerName)) s.UninstallerName = "Uninstall.exe";
  readRecordLists(top, s);
  withTable(top, "volumes", [&](TableReader& t) {
    // Recorded apart from the name, because after text() a default name and one given by the
    // project look the same.
    project->volumeBaseNameGiven = t.has("base_name");
    t.text("base_name", s.VolumeBaseName);
    t.integer("sequence", s.VolumeSequence, INT32_MIN, INT32_MAX);
    t.byteSize("setup_max_size", project->setupMaxSize);
    t.byteSize("volume_max_size", project->volumeMaxSize);
  });
  withTable(top, "data", [&](TableReader& t) {
    // The index is cast to and from PackLevel, so the names must stay in the order of that enum.
    int level = static_cast<int>(project->data.level);
    if (t.choice("level", level, {"fast", "default", "best"})) project->data.level = static_cast<PackLevel>(level);
    std::int64_t chunk = static_cast<std::int64_t>(project->data.chunkSize);
    if (t.byteSize("chunk_size", chunk)) {
      // The 32-bit installer unpacks a chunk into one block of memory.
      if (chunk < 16 || chunk > (1ll << 28))
        t.problem(*t.table().get("chunk_size"), "data.chunk_size must be between 16 bytes and 256M");
      else
        project->data.chunkSize = static_cast<std::size_t>(chunk);
    }
  });
}

}  // namespace builder
