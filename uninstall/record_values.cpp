// The values of the uninstall record in the order the writer stores them.
#include <cstdio>
#include <cstdlib>

#include "uninstall/record.h"

namespace {

// An empty value with omitWhenEmpty stays in the list, marked for removal. The writer then deletes
// what an earlier installation left under that name, which skipping the entry would not do.
RecordValue text(const char* name, const std::string& value, bool omitWhenEmpty = false) {
  RecordValue v;
  v.name = name;
  v.text = value;
  v.remove = omitWhenEmpty && value.empty();
  return v;
}

// Here 0 counts as empty, so omitWhenEmpty suits only numbers whose absence means the same as 0.
RecordValue number(const char* name, std::uint32_t value, bool omitWhenEmpty = false) {
  RecordValue v;
  v.name = name;
  v.number = true;
  v.value = value;
  v.remove = omitWhenEmpty && value == 0;
  return v;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An optional sign, then digits; no digits give 0.
std::int32_t parseInteger(const std::string& text, std::size_t at) {
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  std::int64_t value = 0;
  // Digits are added only while the value is below 0x7FFFFFFF, so the 64-bit value cannot overflow
  // however long the text is. "9999999999" reaches 9999999999 and is then cut to 2147483647; with
  // a minus sign it gives -2147483647.
  for (; at < text.size() && isDigit(text[at]); ++at)
    if (value < 0x7FFFFFFF) value = value * 10 + (text[at] - '0');
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

// The writer, its rollback notes and isProductInstalled all build the key here, so they must keep
// agreeing on it.
std::string uninstallRecordKey(const std::string& name) { return std::string(kUninstallRoot) + "\\" + name; }

std::string uninstallCommand(const std::string& uninstallerPath, const std::string& name, bool quiet) {
  return "\"" + uninstallerPath + (quiet ? "\" /a " : "\" ") + "/u:\"" + name + "\"";
}

bool versionNumbers(const std::string& version, std::int32_t* major, std::int32_t* minor) {
  std::size_t point = version.find('.');
  if (point == std::string::npos) return false;
  // The point is in the searched set, so a start is always found here. "v2.15.3" starts at the 2
  // and gives 2 and 15; ".5" starts at the point itself and gives 0 and 5.
  std::size_t start = version.find_first_of("0123456789+-.");
  *major = parseInteger(version, start);
  *minor = parseInteger(version, point + 1);
  return true;
}

std::vector<RecordValue> recordValuesBefore(const Settings& s, const RecordSource& source) {
  std::vector<RecordValue> values;
  // Must stay first: storeRecordValues compares the UninstallString it reads back with the text of
  // the front element.
  values.push_back(text("UninstallString", uninstallCommand(source.uninstallerPath, source.uninstallName, false)));
  values.push_back(
      text("QuietUninstallString", uninstallCommand(source.uninstallerPath, source.uninstallName, true)));
  values.push_back(text("DisplayName", source.productName));
  values.push_back(text("InstallSource", source.ownPath));
  values.push_back(text("DisplayVersion", s.DisplayVersion, true));
  values.push_back(text("Publisher", s.Publisher, true));
  std::int32_t major = 0, minor = 0;
  if (versionNumbers(s.DisplayVersion, &major, &minor)) {
    values.push_back(number("VersionMajor", static_cast<std::uint32_t>(major)));
    values.push_back(number("VersionMinor", static_cast<std::uint32_t>(minor)));
  }
  values.push_back(text("ProductRegistry", s.ProductRegistry, true));
  values.push_back(text("ProductStartMenu", s.ProductStartMenu, true));
  values.push_back(text("SharedPath", source.sharedDir, true));
  values.push_back(text("ProductFonts", source.fontList, true));
  char flags[24];
  // The flags are stored as decimal text, not as a number value; 24 bytes hold the longest 64-bit
  // number with its sign and terminator.
  std::snprintf(flags, sizeof flags, "%lld", static_cast<long long>(s.ProductFlags.value));
  values.push_back(text("ProductFlags", flags));
  values.push_back(text("UninstallBatch1", s.UninstallBatch1, true));
  values.push_back(text("UninstallBatch2", s.UninstallBatch2, true));
  values.push_back(text("SharedFiles", source.sharedFilesText, true));
  values.push_back(text("UninstallSubdir", s.UninstallSubdir, true));
  values.push_back(number("ShortcutMode", s.ShortcutMode, true));
  // True for an empty title as well as one of blanks only.
  bool blankTitle = s.DisplayTitle.find_first_not_of(" \r\n\t") == std::string::npos;
  values.push_back(text("DisplayTitle", blankTitle ? source.fallbackTitle : s.DisplayTitle));
  values.push_back(number("TitleColor", static_cast<std::uint32_t>(s.TitleColor)));
  values.push_back(number("TopColor", static_cast<std::uint32_t>(s.TopColor)));
  bool mono = s.TopColor == s.BottomColor;
  RecordValue bottom = number("BottomColor", static_cast<std::uint32_t>(s.BottomColor));
  // Removal depends on the colors being equal, not on 0, because 0 is a valid color that must be
  // stored when the top differs.
  bottom.remove = mono;
  values.push_back(bottom);
  values.push_back(number("MonoColor", mono ? 1 : 0));
  values.push_back(number("TitleShadow", s.TitleShadow));
  values.push_back(number("TitlePosition", s.TitlePosition));
  values.push_back(text("TitleFont", s.TitleFont));
  values.push_back(text("TaskbarText", s.TaskbarText));
  if (s.ProductFlags.word1Has(0x8000)) {  // the picture is saved for the uninstaller
    values.push_back(number("BitmapSize", static_cast<std::uint32_t>(s.BitmapSize)));
    values.push_back(number("StretchMode", static_cast<std::uint32_t>(s.StretchMode)));
  }
  return values;
}

std::vector<RecordValue> recordValuesAfter(const RecordSource& source) {
  // These follow the author's entries, so an entry of the same name in the record key does not
  // replace them.
  return {text("InstallLocation", source.installDir), text("InstallDate", source.installDate),
          number(kFolderHeldFilesValue, source.folderHeldFiles ? 1 : 0, true)};
}
