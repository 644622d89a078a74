#include "builder/inspect_settings.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "archive/checksum.h"
#include "archive/flags.h"

namespace {

std::string hex32(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

std::string quoted(const std::string& s, bool json) {
  std::string out = "\"";
  char buf[8];
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          std::snprintf(buf, sizeof buf, json ? "\\u%04X" : "\\x%02X", c);
          out += buf;
        }
    }
  }
  return out + "\"";
}

// One writer for both forms, so that the field walk below exists once.
class Printer {
 public:
  Printer(bool json, std::string& out) : json_(json), out_(out) {
    levels_.push_back({false, 0});
    if (json_) out_ += "{";
  }
  ~Printer() {
    if (json_) out_ += "\n}\n";
  }

  void text(const char* name, const std::string& value) { scalar(name, quoted(value, false), quoted(value, json_)); }
  void number(const char* name, std::int64_t value) {
    std::string v = std::to_string(value);
    scalar(name, v, v);
  }
  void real(const char* name, double value) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    // JSON has no NaN or infinity; give them as strings there.
    bool finite = value == value && value - value == 0;
    scalar(name, buf, finite ? std::string(buf) : quoted(buf, true));
  }
  void boolean(const char* name, bool value) { scalar(name, value ? "yes" : "no", value ? "true" : "false"); }
  void word(const char* name, std::uint32_t value) { scalar(name, hex32(value), quoted(hex32(value), true)); }
  void bytes(const char* name, const std::string& value) {
    beginObject(name, "");
    number("size", static_cast<std::int64_t>(value.size()));
    word("checksum", ArchiveChecksum(value));
    endObject();
  }
  void hexBytes(const char* name, const std::uint8_t* data, std::size_t size) {
    std::string hex;
    char buf[4];
    for (std::size_t i = 0; i < size; ++i) {
      std::snprintf(buf, sizeof buf, "%02X", data[i]);
      hex += buf;
    }
    scalar(name, hex, quoted(hex, true));
  }
  // The names of the set bits of `value` that the table gives for `word`,
  // and whatever is left over as a number.
  void bits(const char* name, std::uint32_t value, const FlagBit* table, std::size_t count, int wordNumber) {
    std::uint32_t known = 0;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
      if (table[i].word != wordNumber) continue;
      known |= table[i].mask;
      if (value & table[i].mask) names.push_back(table[i].name);
    }
    beginObject(name, hex32(value));
    if (json_) word("value", value);
    beginArray("set", names.size());
    for (const std::string& n : names) scalar("", n, quoted(n, true));
    endArray();
    if (value & ~known) word("unknown", value & ~known);
    endObject();
  }
  void beginArray(const char* name, std::size_t size) {
    if (json_) {
      key(name);
      out_ += "[";
    } else {
      line(name, std::to_string(size));
    }
    levels_.push_back({true, 0});
  }
  void endArray() { close(']'); }
  // `summary` follows the name on the text form's heading line.
  void beginObject(const char* name, const std::string& summary) {
    if (json_) {
      key(name);
      out_ += "{";
    } else {
      line(name, summary);
    }
    levels_.push_back({false, 0});
  }
  void endObject() { close('}'); }

 private:
  struct Level {
    bool array;
    std::size_t count;
  };

  void scalar(const char* name, const std::string& textValue, const std::string& jsonValue) {
    if (json_) {
      key(name);
      out_ += jsonValue;
    } else {
      line(name, textValue);
    }
  }
  void indent(std::size_t depth) { out_.append(2 * depth, ' '); }
  void key(const char* name) {
    Level& level = levels_.back();
    out_ += level.count++ ? ",\n" : "\n";
    indent(levels_.size());
    if (!level.array) out_ += quoted(name, true) + ": ";
  }
  void line(const char* name, const std::string& value) {
    Level& level = levels_.back();
    indent(levels_.size() - 1);
    if (level.array)
      out_ += "[" + std::to_string(level.count) + "]";
    else
      out_ += name;
    ++level.count;
    out_ += value.empty() ? ":\n" : ": " + value + "\n";
  }
  void close(char bracket) {
    bool empty = levels_.back().count == 0;
    levels_.pop_back();
    if (!json_) return;
    if (!empty) {
      out_ += "\n";
      indent(levels_.size());
    }
    out_ += bracket;
  }

  bool json_;
  std::string& out_;
  std::vector<Level> levels_;
};

void printTexts(Printer& p, const char* name, const std::vector<std::string>& texts) {
  p.beginArray(name, texts.size());
  for (const std::string& t : texts) p.text("", t);
  p.endArray();
}

void printRecords(Printer& p, const Settings& s) {
  p.beginArray("FileDeletions", s.FileDeletions.size());
  for (const FileDeletion& d : s.FileDeletions) {
    p.beginObject("", "");
    p.text("Pattern", d.Pattern);
    p.number("Condition", d.Condition);
    p.text("Value", d.Value);
    p.word("Flags", static_cast<std::uint32_t>(d.Flags));
    p.endObject();
  }
  p.endArray();

  p.beginArray("FileAssociations", s.FileAssociations.size());
  for (const FileAssociation& a : s.FileAssociations) {
    p.beginObject("", "");
    p.word("AssociationFlags", static_cast<std::uint32_t>(a.AssociationFlags));
    p.text("Extension", a.Extension);
    p.text("TypeName", a.TypeName);
    p.text("TypeDescription", a.TypeDescription);
    p.text("Verb", a.Verb);
    p.text("VerbLabel", a.VerbLabel);
    p.text("Command", a.Command);
    p.text("Language", a.Language);
    p.text("Icon", a.Icon);
    p.endObject();
  }
  p.endArray();

  p.beginArray("Shortcuts", s.Shortcuts.size());
  for (const ShortcutRecord& r : s.Shortcuts) {
    p.beginObject("", "");
    p.text("Target", r.Target);
    p.text("Name", r.Name);
    p.text("Icon", r.Icon);
    p.text("Arguments", r.Arguments);
    p.text("WorkingFolder", r.WorkingFolder);
    p.number("OnDesktop", r.OnDesktop);
    p.number("InStartMenu", r.InStartMenu);
    p.number("InStartup", r.InStartup);
    p.text("Folder", r.Folder);
    p.number("NoRemoval", r.NoRemoval);
    p.endObject();
  }
  p.endArray();

  p.text("RootShortcutTarget", s.RootShortcutTarget);
  p.text("RootShortcutName", s.RootShortcutName);

  p.beginArray("RegistryEntries", s.RegistryEntries.size());
  for (const UninstallData& e : s.RegistryEntries) {
    p.beginObject("", "");
    p.text("ValuePath", e.ValuePath);
    p.number("Type", e.Type);
    p.text("Data", e.Data);
    p.endObject();
  }
  p.endArray();

  p.beginArray("AutoClose", s.AutoClose.size());
  for (const AutoCloseEntry& e : s.AutoClose) {
    p.beginObject("", "");
    p.text("WindowClass", e.WindowClass);
    p.text("WindowTitle", e.WindowTitle);
    p.number("Flags", e.Flags);
    p.endObject();
  }
  p.endArray();
}

void printLanguages(Printer& p, const LanguageTable& table) {
  p.number("LanguageCount", static_cast<std::int64_t>(table.LanguageNames.size()));
  p.number("StringCount", static_cast<std::int64_t>(table.LanguageStrings.size()));
  printTexts(p, "LanguageNames", table.LanguageNames);
  p.number("currentLanguage", table.currentLanguage);
  p.beginArray("LanguageStrings", table.LanguageStrings.size());
  for (const std::vector<std::string>& row : table.LanguageStrings) {
    p.beginArray("", row.size());
    for (const std::string& t : row) p.text("", t);
    p.endArray();
  }
  p.endArray();
}

}  // namespace

void printSettings(const Settings& s, bool json, std::string& out) {
  Printer p(json, out);
  p.beginObject("ProductFlags", "");
  p.bits("word1", s.ProductFlags.word1(), kProductFlagTable, kProductFlagCount, 1);
  p.bits("word2", s.ProductFlags.word2(), kProductFlagTable, kProductFlagCount, 2);
  p.endObject();
  p.text("TaskbarText", s.TaskbarText);
  p.text("DisplayTitle", s.DisplayTitle);
  p.real("TitleSize", s.TitleSize);
  p.number("DialogPosition", s.DialogPosition);
  p.number("PhaseDelay", s.PhaseDelay);
  p.number("ShortcutMode", s.ShortcutMode);
  const StoredTime& t = s.UninstallerTime;
  p.beginObject("UninstallerTime", t.isSet() ? "" : "(none)");
  p.number("year", t.year);
  p.number("month", t.month);
  p.number("day", t.day);
  p.number("hour", t.hour);
  p.number("minute", t.minute);
  p.number("second", t.second);
  p.endObject();
  p.text("Publisher", s.Publisher);
  p.text("ProductName", s.ProductName);
  p.text("ProductDescription", s.ProductDescription);
  p.text("SharedPath", s.SharedPath);
  p.text("ProductStartMenu", s.ProductStartMenu);
  p.text("DisplayVersion", s.DisplayVersion);
  p.text("DefaultInstallDir", s.DefaultInstallDir);
  p.text("ProductRegistry", s.ProductRegistry);
  p.number("BitmapSize", s.BitmapSize);
  p.number("StretchMode", s.StretchMode);
  printTexts(p, "LicenseTexts", s.LicenseTexts);
  printTexts(p, "ReadmeTexts", s.ReadmeTexts);
  p.text("UninstallSubdir", s.UninstallSubdir);
  p.text("VolumeBaseName", s.VolumeBaseName);
  p.text("UninstallerName", s.UninstallerName);
  p.text("UninstallKey", s.UninstallKey);
  p.text("InstallDirValue", s.InstallDirValue);
  p.word("TitleColor", static_cast<std::uint32_t>(s.TitleColor));
  p.number("TitleShadow", s.TitleShadow);
  p.number("TitlePosition", s.TitlePosition);
  p.text("TitleFont", s.TitleFont);
  p.word("TopColor", static_cast<std::uint32_t>(s.TopColor));
  p.word("BottomColor", static_cast<std::uint32_t>(s.BottomColor));
  p.boolean("MonoColor", s.MonoColor);
  p.bytes("BackgroundPicture", s.BackgroundPicture);
  p.number("SubtitlePosition", s.SubtitlePosition);
  p.word("SubtitleColor", static_cast<std::uint32_t>(s.SubtitleColor));
  p.real("SubtitleSize", s.SubtitleSize);
  p.text("SubtitleText", s.SubtitleText);
  p.text("SubtitleFont", s.SubtitleFont);
  p.text("MasterProduct", s.MasterProduct);
  p.text("DesktopFolderName", s.DesktopFolderName);
  p.bytes("DesktopFolderIcon", s.DesktopFolderIcon);
  p.text("PreInstallBatch", s.PreInstallBatch);
  p.text("PostInstallBatch", s.PostInstallBatch);
  p.text("ExitBatch", s.ExitBatch);
  p.text("UninstallBatch1", s.UninstallBatch1);
  p.text("UninstallBatch2", s.UninstallBatch2);
  p.hexBytes("Reserved", s.Reserved.data(), s.Reserved.size());
  p.bits("ExcludedSystems", s.ExcludedSystems, kExcludedSystemTable, kExcludedSystemCount, 0);
  p.number("ReadDataFromFile", s.ReadDataFromFile);
  p.number("AdminRequirement", s.AdminRequirement);
  p.text("FinishOpenTarget", s.FinishOpenTarget);
  p.text("FinishRunCommand", s.FinishRunCommand);
  p.number("VolumeSequence", s.VolumeSequence);
  p.text("WarnVersion", s.WarnVersion);
  p.text("Password", s.Password);
  p.text("MinimumInstalledVersion", s.MinimumInstalledVersion);
  p.text("FirewallRules", s.FirewallRules);
  p.number("UninstallerPatchOffset", s.UninstallerPatchOffset);
  p.bytes("UninstallerPatch", s.UninstallerPatch);
  printRecords(p, s);
  printLanguages(p, s.Languages);
}
