// [[files]]: file sets found by pattern, each file becoming one record.
#include <algorithm>
#include <ctime>
#include <filesystem>

#include "archive/header.h"
#include "builder/ansi_text.h"
#include "builder/byte_units.h"
#include "builder/file_glob.h"
#include "builder/file_kinds.h"
#include "builder/file_io.h"
#include "builder/host_files.h"
#include "builder/pe_version.h"
#include "builder/project_sections.h"

namespace builder {

namespace {

struct AttributeName {
  const char* name;
  std::int32_t bit;
};

// The bits are the Windows FILE_ATTRIBUTE_ values. Names are compared exactly, so "ReadOnly" is
// refused.
const AttributeName kAttributes[] = {
    {"readonly", 0x1}, {"hidden", 0x2}, {"system", 0x4}, {"archive", 0x20}, {"normal", 0x80},
};

// For these kinds FileText holds a file version, so this decides both whether a `version` key is
// accepted and what readFileSets stores.
bool isVersionKind(std::int32_t kind) { return kind >= 6 && kind <= 9; }

// The file's last-write time as six numbers, in UTC so that the setup does
// not depend on the time zone of the machine that builds it.
FileTimeFields modificationTime(const std::string& path) {
  // When the time cannot be read or converted, these default fields are returned and the caller
  // gets no sign of it.
  FileTimeFields t;
  std::time_t seconds = 0;
  if (!hostModificationTime(path, &seconds)) return t;
  std::tm tm{};
  if (!gmtime_r(&seconds, &tm)) return t;
  // struct tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 becomes 2024 and
  // 1.
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  return t;
}

std::string backslashes(std::string s) {
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

// Expects backslashes as separators, so pass it a name that went through backslashes(). Only the
// last extension goes: "fonts\Arial.ttf" gives "Arial". A name whose only dot comes first, such as
// ".ttf", is kept whole.
std::string stem(const std::string& name) {
  const std::size_t slash = name.find_last_of('\\');
  std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  const std::size_t dot = file.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// What one [[files]] entry says about its files. `fields` is copied into each record; the other
// members wait until the files are found, because their use depends on a file's name or kind.
struct SetTemplate {
  FileRecordFields fields;
  std::string folder;  // a folder of the set's own, or ""
  std::string rename;
  std::string version, fontName, shortcutName;
  bool timeGiven = false;
};

// Must run after DestinationKind and FileFlags are set: it adds its bits with |= and its check
// looks at both.
void readShortcut(TableReader& t, SetTemplate& set) {
  const toml::table* table = t.subtable("shortcut");
  if (!table) return;
  TableReader s(*table, t.path("shortcut"), t.diagnostics());
  bool desktop = false, startMenu = false;
  s.boolean("desktop", desktop);
  s.boolean("start_menu", startMenu);
  s.text("name", set.shortcutName);
  s.text("icon", set.fields.ShortcutIcon);
  s.text("arguments", set.fields.ShortcutArguments);
  s.text("working_folder", set.fields.ShortcutWorkingFolder);
  s.finish();
  set.fields.FileFlags |= (desktop ? kFileDesktopShortcut : 0) | (startMenu ? kFileStartMenuShortcut : 0);
  // Kind 5 stands for a shortcut by itself, so only the other kinds need one of the two flags
  // before an icon or a name makes sense.
  if (!(set.fields.FileFlags & kFileShortcutMask) && set.fields.DestinationKind != 5 &&
      (!set.fields.ShortcutIcon.empty() || !set.shortcutName.empty()))
    s.problem(*table, s.name() + ": a shortcut needs desktop or start_menu (or destination "
                                 "\"install-with-shortcut\")");
}

void readAttributes(TableReader& t, SetTemplate& set) {
  const toml::node* n = t.node("attributes");
  if (!n) return;
  if (n->is_integer()) {
    // An integer replaces the whole value, so bits without a name in kAttributes can be given too.
    set.fields.FileAttributes = static_cast<std::int32_t>(n->as_integer()->get());
    return;
  }
  if (!n->is_array()) {
    t.problem(*n, t.path("attributes") + " must be an array of attribute names or an integer");
    return;
  }
  // Starts from 0, not from the template's value, so the array replaces it: ["readonly", "hidden"]
  // gives 0x1 | 0x2 = 0x3, and an empty array gives 0.
  std::int32_t bits = 0;
  for (const toml::node& item : *n->as_array()) {
    // is_string is tested first because as_string gives null for a node of another type; such an
    // item is reported like an unknown name.
    const auto* found = std::find_if(std::begin(kAttributes), std::end(kAttributes), [&](const AttributeName& a) {
      return item.is_string() && item.as_string()->get() == a.name;
    });
    if (found == std::end(kAttributes))
      t.problem(item, t.path("attributes") + ": not one of readonly, hidden, system, archive, normal");
    else
      bits |= found->bit;
  }
  set.fields.FileAttributes = bits;
}

// Fills the template from the set's keys. Problems go to the diagnostics and reading goes on, so
// that one run can report several.
bool readTemplate(TableReader& t, SetTemplate& set) {
  std::vector<const char*> names;
  for (const KindName& k : kDestinations) names.push_back(k.name);
  // An index into kDestinations, starting at its first entry; `names` must therefore keep the
  // order of that table.
  int destination = 0;
  t.choice("destination", destination, names);
  set.fields.DestinationKind = kDestinations[destination].kind;
  // Assigned here, while the rule, shared and shortcut bits are added with |= further down. Moving
  // this line below them would lose those bits.
  set.fields.FileFlags = kDestinations[destination].flags;
  // `kind` can replace the number the destination chose, but the destination's flags stay. The
  // checks at the end use the final kind.
  t.integer("kind", set.fields.DestinationKind, INT32_MIN, INT32_MAX);
  std::vector<const char*> rules;
  for (const RuleName& r : kRules) rules.push_back(r.name);
  int rule = 0;
  t.choice("rule", rule, rules);
  set.fields.FileFlags |= kRules[rule].bits;
  bool shared = false;
  t.boolean("shared", shared);
  if (shared) set.fields.FileFlags |= kFileShared;
  readAttributes(t, set);
  if (t.has("time")) {
    std::int32_t v[6] = {0, 0, 0, -1, 0, 0};
    if (t.time("time", v)) set.fields.FileTime = {v[0], v[1], v[2], v[3], v[4], v[5]};
    // Set even if the value did not parse: the presence of the key alone keeps the files' own
    // modification times out.
    set.timeGiven = true;
  }
  t.text("folder", set.folder);
  t.text("rename", set.rename);
  t.text("version", set.version);
  t.text("font_name", set.fontName);
  readShortcut(t, set);

  const std::int32_t kind = set.fields.DestinationKind;
  const toml::node& here = t.table();
  if (!set.version.empty() && !isVersionKind(kind))
    t.problem(here, t.name() + ": version is only used for the system and install-versioned destinations");
  if (!set.fontName.empty() && kind != 4) t.problem(here, t.name() + ": font_name is only used for fonts");
  if (!set.shortcutName.empty() && kind != 0 && kind != 5)
    t.problem(here, t.name() + ": a file shortcut needs destination install or install-with-shortcut");
  // Index 2 is the "folder" entry, so this relies on the order of kDestinations. The kind is
  // tested as well, so that a `kind` key which changed it lifts the demand.
  if (set.folder.empty() && destination == 2 && kind == 2)
    t.problem(here, t.name() + ": destination \"folder\" needs a folder");
  if (!set.rename.empty() && set.rename.find_first_of("\\/") != std::string::npos)
    t.problem(here, t.name() + ": rename is a file name without folders");
  // Both end up in the record's DestinationFolder field, which can hold only one of them.
  if (!set.rename.empty() && !set.folder.empty())
    t.problem(here, t.name() + ": give either folder or rename, not both");
  return true;
}

}  // namespace

// Handles each set in two passes: the first finds the files and gives them a FileName, the second
// fills in destination, time and text and appends them to the project. A set with problems still
// reaches the second pass; readProjectText drops the whole result once a problem has been
// reported.
void readFileSets(TableReader& top, ProjectContext& c, Project* project) {
  const toml::array* sets = top.array("files");
  if (!sets) return;
  std::size_t index = 0;
  for (const toml::node& n : *sets) {
    // Counted before the type check, so the number in messages stays the entry's position even
    // after a bad entry.
    const std::string name = "files[" + std::to_string(index++) + "]";
    if (!n.is_table()) {
      top.problem(n, name + " must be a table, not " + std::string(tomlTypeName(n)));
      continue;
    }
    TableReader t(*n.as_table(), name, c.diagnostics);
    std::vector<std::string> sources, excludes;
    if (const toml::node* s = t.node("source"); s && s->is_string()) {
      sources.push_back(s->as_string()->get());
    } else if (s && s->is_array()) {
      t.texts("source", sources);
    } else if (s) {
      t.problem(*s, name + ".source must be a pattern or an array of patterns");
    } else {
      t.problem(t.table(), name + " needs a source pattern");
    }
    t.texts("exclude", excludes);
    std::string base;
    const bool baseGiven = t.has("base");
    t.text("base", base);
    SetTemplate set;
    readTemplate(t, set);
    t.finish();

    std::vector<ProjectFile> found;
    for (const std::string& pattern : sources) {
      const std::vector<GlobMatch> matches = findFiles(c.baseDir, pattern);
      // A pattern can only have come from the "source" key, so get() is not null here.
      if (matches.empty())
        t.problem(*t.table().get("source"), name + ": \"" + pattern + "\" matches no file (looked in " +
                                                c.resolve(globRoot(pattern)) + ")");
      const std::string root = globRoot(pattern);
      for (const GlobMatch& m : matches) {
        std::string relative = m.relative;
        if (baseGiven) {
          // The part of the path below `base` is kept in the installed name.
          const std::string full =
              utf8GenericPath(hostPath(root.empty() ? m.relative : root + "/" + m.relative).lexically_normal());
          const std::string prefix = utf8GenericPath(hostPath(base).lexically_normal());
          const std::string stripped = prefix == "." || prefix.empty() ? full : full.substr(prefix.size());
          // A matching prefix is not enough, as it must end at a folder boundary: with base
          // "dist", the path "dist2/a.dll" leaves "2/a.dll", which has no leading slash and is
          // refused.
          if (!(prefix == "." || prefix.empty()) &&
              (full.compare(0, prefix.size(), prefix) != 0 || stripped.empty() || stripped[0] != '/')) {
            t.problem(*t.table().get("base"), name + ": " + full + " is not inside base " + base);
            continue;
          }
          // With base "dist", "dist/bin/a.dll" was cut to "/bin/a.dll" and becomes "bin/a.dll".
          relative = stripped[0] == '/' ? stripped.substr(1) : stripped;
        }
        bool excluded = false;
        // Exclude patterns see the name below `base` when that is given, otherwise the match's own
        // relative path.
        for (const std::string& x : excludes) excluded = excluded || globMatches(x, relative);
        // Comes before the size check, so excluding an oversized file is a real way out, as the
        // message below advises.
        if (excluded) continue;
        ProjectFile file;
        file.sourcePath = m.path;
        file.fields = set.fields;
        std::error_code ec;
        // On failure file_size returns the largest value of its type, so the limit is tested only
        // when ec is clear.
        file.size = std::filesystem::file_size(m.path, ec);
        // Told now, from the size alone: the file is read only when packing.
        if (!ec && file.size > static_cast<std::uint64_t>(kMaxFileSize)) {
          t.problem(*t.table().get("source"),
                    name + ": " + m.path + " is " + readableBytes(file.size) + " (" + std::to_string(file.size) +
                        " bytes); a file in a setup may hold at most " + readableBytes(kMaxFileSize) + " (" +
                        std::to_string(kMaxFileSize) + " bytes): leave it out (exclude) and ship it another way");
          continue;
        }
        c.inputs.push_back({m.path, "a file of " + name});
        std::string ansi, why;
        if (!utf8ToAnsi(backslashes(relative), &ansi, &why)) {
          t.problem(*t.table().get("source"), name + ": file name " + relative + ": " + why);
          continue;
        }
        file.fields.FileName = ansi;
        found.push_back(file);
      }
    }
    // Counted after the excludes, so a wide pattern will do if they leave one file.
    if (!set.rename.empty() && found.size() != 1)
      t.problem(t.table(), name + ": rename needs a set of exactly one file, this one has " +
                               std::to_string(found.size()));
    for (ProjectFile& file : found) {
      FileRecordFields& f = file.fields;
      const std::string fileName = f.FileName;
      if (!set.folder.empty()) {
        // Folder "Docs" with the file "en\readme.txt" gives "Docs\en\" as the destination; a plain
        // "readme.txt" gives "Docs\" alone.
        std::string folder = set.folder;
        if (folder.back() != '\\') folder += '\\';
        const std::size_t slash = fileName.find_last_of('\\');
        // The installer keeps only the file-name part below a folder of its
        // own, so the set's subfolders go into the folder itself.
        if (slash != std::string::npos) folder += fileName.substr(0, slash + 1);
        f.DestinationFolder = folder;
      } else if (!set.rename.empty()) {
        // The new name travels in DestinationFolder, while FileName keeps the name found on disk.
        f.DestinationFolder = set.rename;
      }
      if (!set.timeGiven) f.FileTime = modificationTime(file.sourcePath);
      // The meaning of FileText depends on the kind: a version for 6 to 9, a font name for 4, a
      // shortcut name for 0 and 5. Other kinds keep the template's value.
      if (isVersionKind(f.DestinationKind)) {
        f.FileText = set.version;
        if (f.FileText.empty()) {
          std::string bytes, error;
          if (readWholeFile(file.sourcePath, &bytes, &error)) readFileVersion(bytes, &f.FileText);
        }
      } else if (f.DestinationKind == 4) {
        // "fonts\Arial.ttf" without a font_name becomes "Arial (TrueType)".
        f.FileText = set.fontName.empty() ? stem(fileName) + " (TrueType)" : set.fontName;
      } else if (f.DestinationKind == 0 || f.DestinationKind == 5) {
        f.FileText = set.shortcutName;
      }
      // Sets, then patterns, then matches, each in turn, make up the data-area order.
      project->files.push_back(file);
    }
  }
}

}  // namespace builder
