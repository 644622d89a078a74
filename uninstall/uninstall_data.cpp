// Reading and writing Uninstall.DAT on disk.
#include "uninstall/uninstall_data.h"

#include "actions/associations.h"
#include "actions/firewall.h"
#include "run/options.h"
#include "sg_core/paths.h"
#include "sg_core/whole_file.h"
#include "ui/run_placeholders.h"
#include "uninstall/entries.h"

// Connects the Uninstall.DAT text format to the disk and to the installer's shared state. Writing
// gathers entries, language texts, windows, association and firewall lines into one input, formats
// it and saves it; reading loads a file and parses it. continueUninstallData has to run before new
// association lines are added, because it clears associationLines first.
std::string uninstallDataPath() {
  return JoinPath(JoinPath(installDir, settings.UninstallSubdir), "Uninstall.DAT");
}

bool writeUninstallData() {
  UninstallDataInput input;
  input.entries = uninstallEntries;
  for (int n : kUninstallStringNumbers) {
    const std::string* text = languageEntry(settings.Languages, n);
    if (!text) continue;
    // Placeholders are replaced in a copy, so settings.Languages keeps its own text.
    std::string value = *text;
    ReplacePlaceholders(value);
    setNumberedText(input.strings, n, std::move(value));
  }
  // Entry by entry: a vector assignment would bring code of its own.
  for (const AutoCloseEntry& entry : settings.AutoClose) input.autoClose.push_back(entry);
  input.associationLines = associationLines;
  input.firewallLines = firewallLines;
  return WriteWholeFile(uninstallDataPath(), uninstallDataText(input)) == kFileOk;
}

UninstallContent readUninstallData(const std::string& path) {
  std::string text;
  if (ReadWholeFile(path, text) != kFileOk) return UninstallContent();
  return parseUninstallData(text);
}

void continueUninstallData(const std::string& earlierUninstallFolder) {
  UninstallContent earlier = readUninstallData(JoinPath(earlierUninstallFolder, "Uninstall.DAT"));
  associationLines.clear();
  for (const AssociationEntry& entry : earlier.associations) associationLines += associationLine(entry);
  firewallLines.clear();
  for (const std::string& line : earlier.firewallLines) firewallLines += line + "\r\n";
}
