// Private profile (ini) files and version resources of fake files.
#include <cctype>

#include "platform/fake/state.h"
#include "platform/files.h"

namespace plat {

using namespace fake::detail;

namespace {

// Reads and edits ini text held in fake file nodes, and hands out the version data stored on such
// nodes. An ini call turns the name into a path, asks the failure injection, finds the node and
// then walks its text line by line, tracking whether the current line lies in the wanted section.
// Section and key names compare without case. Nothing is cached between calls, so the text is
// parsed again each time. Failures leave their code in the last error.
std::string trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// An ini name without a folder lives in the Windows folder.
std::string iniPath(const std::string& file) {
  if (file.find_first_of("\\/:") == std::string::npos) return state().machine.windowsDir + "\\" + file;
  return file;
}

// Holds offsets instead of copies, so that the writer can replace or insert at the exact place.
// The first change to the text makes them stale.
struct Line {
  std::size_t start, end;  // of the text, without the line break
};

// A final line break adds no empty line, and a last line without a break still counts. "a\r\nb"
// gives {0,1} and {3,4}.
std::vector<Line> lines(const std::string& text) {
  std::vector<Line> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    std::size_t textEnd = end > start && text[end - 1] == '\r' ? end - 1 : end;
    out.push_back(Line{start, textEnd});
    start = nl == std::string::npos ? text.size() : nl + 1;
  }
  return out;
}

// Text after the ']' is ignored, and a missing ']' takes the rest of the line: "[ A ] x" and "[A"
// both name "A".
bool sectionLine(const std::string& line, std::string* name) {
  std::string t = trim(line);
  if (t.empty() || t[0] != '[') return false;
  std::size_t close = t.find(']');
  *name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// Splits at the first '=', so "a=b=c" gives key "a" and value "b=c".
bool keyLine(const std::string& line, std::string* key, std::string* value) {
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = trim(line.substr(0, eq));
  *value = trim(line.substr(eq + 1));
  return true;
}

}  // namespace

// Returns the first match. A key that is present with nothing after the '=' gives an empty string,
// not def.
std::string getPrivateProfileString(const std::string& section, const std::string& key, const std::string& def,
                                    const std::string& file) {
  Path p;
  std::uint32_t error = 0;
  if (!parsePath(iniPath(file), &p, &error)) return fail(error), def;
  if (injected("getPrivateProfileString", p.display)) return def;
  NodePtr node = findNode(p);
  if (!node || node->folder) return fail(kErrorFileNotFound), def;
  const std::string& text = node->data;
  bool inSection = false;
  for (const Line& l : lines(text)) {
    std::string line = text.substr(l.start, l.end - l.start), name, k, v;
    if (sectionLine(line, &name)) {
      inSection = lower(name) == lower(section);
    } else if (inSection && keyLine(line, &k, &v) && lower(k) == lower(key)) {
      // Strips one matching pair of quotes. The size test keeps a lone quote from counting as both
      // ends.
      if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
      return v;
    }
  }
  return fail(kErrorFileNotFound), def;
}

// Edits the text in place: an existing key has its line replaced, a new key joins its section, and
// a missing section is added at the end. A missing file is created, but its parent folder must
// exist.
bool writePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file) {
  Path p;
  std::uint32_t error = 0;
  if (!parsePath(iniPath(file), &p, &error)) return fail(error);
  if (injected("writePrivateProfileString", p.display)) return false;
  NodePtr node = findNode(p);
  if (node && (node->folder || (node->attributes & kAttrReadOnly))) return fail(kErrorAccessDenied);
  if (!node) {
    auto parent = state().nodes.find(p.parentKey);
    if (p.root || parent == state().nodes.end() || !parent->second->folder) return fail(kErrorPathNotFound);
    node = makeNode(p, false);
  }
  std::string& text = node->data;
  const std::string entry = key + "=" + value;
  bool inSection = false;
  std::size_t insertAt = std::string::npos;  // after the section's last non-empty line
  for (const Line& l : lines(text)) {
    std::string line = text.substr(l.start, l.end - l.start), name, k, v;
    if (sectionLine(line, &name)) {
      // The next header ends the search, so a later section of the same name is not touched. The
      // reader takes the first match and so still finds the new entry.
      if (inSection) break;
      inSection = lower(name) == lower(section);
      if (inSection) insertAt = l.end;
    } else if (inSection && keyLine(line, &k, &v) && lower(k) == lower(key)) {
      // The offsets in l are stale after this, which is why the loop is left at once.
      text.replace(l.start, l.end - l.start, k + "=" + value);  // the key keeps its spelling
      node->written = FileTime{state().nowTicks};
      return true;
    } else if (inSection && !trim(line).empty()) {
      insertAt = l.end;
    }
  }
  if (insertAt != std::string::npos) {
    // With "[A]\r\nx=1\r\n\r\n[B]" the new text goes in at offset 8, right behind "x=1", and the
    // blank line before [B] stays.
    text.insert(insertAt, "\r\n" + entry);
  } else {
    // Without this break the new header would run on from an unfinished last line.
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    text += "[" + section + "]\r\n" + entry + "\r\n";
  }
  node->written = FileTime{state().nowTicks};
  return true;
}

bool getFileVersion(const std::string& path, FileVersion* out) {
  Path p;
  std::uint32_t error = 0;
  if (!parsePath(path, &p, &error)) return fail(error);
  if (injected("getFileVersion", p.display)) return false;
  NodePtr node = findNode(p);
  if (!node || node->folder) return fail(kErrorFileNotFound);
  if (!node->hasVersion) return fail(kErrorResourceTypeNotFound);
  *out = node->version;
  return true;
}

bool getFileVersionString(const std::string& path, const std::string& name, std::string* out) {
  Path p;
  std::uint32_t error = 0;
  if (!parsePath(path, &p, &error)) return fail(error);
  if (injected("getFileVersionString", p.display)) return false;
  NodePtr node = findNode(p);
  if (!node || node->folder) return fail(kErrorFileNotFound);
  // The name is lowered before the lookup, so an entry is found only if its map key is lower case.
  auto it = node->versionStrings.find(lower(name));
  if (!node->hasVersion || it == node->versionStrings.end()) return fail(kErrorResourceTypeNotFound);
  *out = it->second;
  return true;
}

}  // namespace plat
