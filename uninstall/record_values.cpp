// The values of the uninstall record in the order the writer stores them.
#include <cstdio>
#include <cstdlib>

#include "uninstall/record.h"

namespace {

// The values built in place in the list: a value made apart and then
// appended costs a move and a destructor at every one of the many calls.
struct Values {
  std::vector<RecordValue> list;

  RecordValue& add(const char* name) {
    list.emplace_back();
    RecordValue& v = list.back();
    v.name = name;
    return v;
  }
  void text(const char* name, const std::string& value, bool omitWhenEmpty = false) {
    RecordValue& v = add(name);
    v.text = value;
    v.remove = omitWhenEmpty && value.empty();
  }
  RecordValue& number(const char* name, std::uint32_t value, bool omitWhenEmpty = false) {
    RecordValue& v = add(name);
    v.number = true;
    v.value = value;
    v.remove = omitWhenEmpty && value == 0;
    return v;
  }
};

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
  Values values;
  values.text("UninstallString", uninstallCommand(source.uninstallerPath, source.uninstallName, false));
  values.text("QuietUninstallString", uninstallCommand(source.uninstallerPath, source.uninstallName, true));
  values.text("DisplayName", source.productName);
  values.text("InstallSource", source.ownPath);
  values.text("DisplayVersion", s.DisplayVersion, true);
  values.text("Publisher", s.Publisher, true);
  std::int32_t major = 0, minor = 0;
  if (versionNumbers(s.DisplayVersion, &major, &minor)) {
    values.number("VersionMajor", static_cast<std::uint32_t>(major));
    values.number("VersionMinor", static_cast<std::uint32_t>(minor));
  }
  values.text("ProductRegistry", s.ProductRegistry, true);
  values.text("ProductStartMenu", s.ProductStartMenu, true);
  values.text("SharedPath", source.sharedDir, true);
  values.text("ProductFonts", source.fontList, true);
  char flags[24];
  std::snprintf(flags, sizeof flags, "%lld", static_cast<long long>(s.ProductFlags.value));
  values.text("ProductFlags", flags);
  values.text("UninstallBatch1", s.UninstallBatch1, true);
  values.text("UninstallBatch2", s.UninstallBatch2, true);
  values.text("SharedFiles", source.sharedFilesText, true);
  values.text("UninstallSubdir", s.UninstallSubdir, true);
  values.number("ShortcutMode", s.ShortcutMode, true);
  bool blankTitle = s.DisplayTitle.find_first_not_of(" \r\n\t") == std::string::npos;
  values.text("DisplayTitle", blankTitle ? source.fallbackTitle : s.DisplayTitle);
  values.number("TitleColor", static_cast<std::uint32_t>(s.TitleColor));
  values.number("TopColor", static_cast<std::uint32_t>(s.TopColor));
  bool mono = s.TopColor == s.BottomColor;
  values.number("BottomColor", static_cast<std::uint32_t>(s.BottomColor)).remove = mono;
  values.number("MonoColor", mono ? 1 : 0);
  values.number("TitleShadow", s.TitleShadow);
  values.number("TitlePosition", s.TitlePosition);
  values.text("TitleFont", s.TitleFont);
  values.text("TaskbarText", s.TaskbarText);
  if (s.ProductFlags.word1Has(0x8000)) {  // the picture is saved for the uninstaller
    values.number("BitmapSize", static_cast<std::uint32_t>(s.BitmapSize));
    values.number("StretchMode", static_cast<std::uint32_t>(s.StretchMode));
  }
  return static_cast<std::vector<RecordValue>&&>(values.list);
}

std::vector<RecordValue> recordValuesAfter(const RecordSource& source) {
  Values values;
  values.text("InstallLocation", source.installDir);
  values.text("InstallDate", source.installDate);
  values.number(kFolderHeldFilesValue, source.folderHeldFiles ? 1 : 0, true);
  return static_cast<std::vector<RecordValue>&&>(values.list);
}
