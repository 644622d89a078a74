/*
 * Walks a Settings record field by field and hands each value to one Printer, which builds the
 * text or JSON in the caller's string. printSettings writes the single fields itself, uses
 * printTexts for the plain text lists, and finishes with printRecords and printLanguages for the
 * lists of structures and the language table. The helpers share that Printer, so what they write
 * nests wherever it stands at the time. A begin call therefore needs its matching end before the
 * next field at the same level, or later fields would land inside the wrong object or array.
 */
#include "builder/inspect_settings.h"


#include "archive/flags.h"
#include "builder/inspect_printer.h"

namespace {

using Printer = builder::InspectPrinter;

// The elements have no names of their own, so they go out under an empty one. An empty list still
// makes the begin and end calls, with a size of 0.
void printTexts(Printer& p, const char* name, const std::vector<std::string>& texts) {
  p.beginArray(name, texts.size());
  for (const std::string& t : texts) p.text("", t);
  p.endArray();
}

// Opens a list with its size, writes one unnamed object per element, then closes the list. Two
// shortcuts give beginArray with 2, two object pairs and one endArray. The size comes from the
// vector the loop walks, so the announced count and the elements agree.
void printRecords(Printer& p, const Settings& s) {
  p.beginArray("FileDeletions", s.FileDeletions.size());
  for (const FileDeletion& d : s.FileDeletions) {
    p.beginObject("", "");
    p.text("Pattern", d.Pattern);
    p.number("Condition", d.Condition);
    p.text("Value", d.Value);
    // The cast passes the flags on as a bit pattern: a signed -1 would go out as 0xFFFFFFFF.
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

  // Two single texts among the lists, written here to keep their place in the record. Moved to
  // printSettings, they would come out before FileDeletions or after AutoClose.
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
  // Both counts are taken from the lists themselves, so they cannot disagree with what follows.
  // This one counts rows, not texts: 89 rows of 3 texts give 89, not 267.
  p.number("StringCount", static_cast<std::int64_t>(table.LanguageStrings.size()));
  printTexts(p, "LanguageNames", table.LanguageNames);
  p.number("currentLanguage", table.currentLanguage);
  p.beginArray("LanguageStrings", table.LanguageStrings.size());
  for (const std::vector<std::string>& row : table.LanguageStrings) {
    // A row announces its own length, so rows of different lengths still print with the right
    // count.
    p.beginArray("", row.size());
    for (const std::string& t : row) p.text("", t);
    p.endArray();
  }
  p.endArray();
}

}  // namespace

// The order of the calls is the order of the output, so a new field belongs at its place in the
// record.
void printSettings(const Settings& s, bool json, std::string& out) {
  Printer p(json, out);
  p.beginObject("ProductFlags", "");
  // Both words are looked up in the same table; the last argument must match the word passed, 1
  // here and 2 below.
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
  // An unset time is marked "(none)", but its six numbers are written all the same, so the object
  // has the same members either way.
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
