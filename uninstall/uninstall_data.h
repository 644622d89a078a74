// Uninstall.DAT: the files, folders and keys to remove, the language texts
// the uninstaller shows, the windows to close, the associations to undo and
// the firewall exceptions to remove. One format: the writer and the reader
// live side by side in uninstall_data_text.cpp.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "archive/settings.h"

// The language strings the uninstaller shows, in the order they are stored.
constexpr int kUninstallStringNumbers[] = {10, 15, 20, 30, 34, 35, 39, 49, 53, 55, 56,
                                           57, 58, 59, 67, 68, 69, 70, 71, 74, 79, 80};

// An [Associations] line: "ext~!~type~!~verb", and since the installation
// records what it made, a fourth field "~!~" + the letters of what it
// created: E T I S V C for the keys (extension, type, DefaultIcon, shell,
// verb, command), e t i s v c for their default values where there was
// none. A line of three fields (an earlier installation) is undone by the
// rule for such records: a default without a backup counts as ours.
struct AssociationEntry {
  std::string extensionKey;
  std::string typeKey;
  std::string verb;
  bool tracked = false;  // the line has the fourth field
  std::string created;   // its letters
  bool operator==(const AssociationEntry& o) const {
    return extensionKey == o.extensionKey && typeKey == o.typeKey && verb == o.verb && tracked == o.tracked &&
           created == o.created;
  }
};
// The line of an entry, with its CR LF.
std::string associationLine(const AssociationEntry& entry);
// One line, without its line break; false for a line the reader drops
// (too few fields, a blank part).
bool parseAssociationLine(const std::string& line, AssociationEntry* out);

// Language texts by string number, one entry per number, in the order they
// came. A short list searched in turn: a map would bring a tree's code
// into the stub for the 22 texts of the uninstaller.
using NumberedTexts = std::vector<std::pair<int, std::string>>;
// The text of number `n`; null when there is none.
const std::string* numberedText(const NumberedTexts& texts, int n);
// Sets the text of number `n`: a later text replaces an earlier one.
void setNumberedText(NumberedTexts& texts, int n, std::string text);

// What the writer puts in and the reader gets back.
struct UninstallContent {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  std::vector<std::string> classKeys;
  NumberedTexts strings;
  std::vector<AutoCloseEntry> autoClose;
  std::vector<AssociationEntry> associations;
  std::vector<std::string> firewallLines;  // without their line breaks
};

// The parts the installation hands to the writer.
struct UninstallDataInput {
  std::string entries;           // uninstallEntries: CR LF terminated lines
  NumberedTexts strings;  // missing numbers are written empty
  std::vector<AutoCloseEntry> autoClose;
  std::string associationLines;  // "ext~!~type~!~verb\r\n" lines
  std::string firewallLines;     // the handled rule lines with their breaks
};

// The file text of the layout, sections in their fixed order.
std::string uninstallDataText(const UninstallDataInput& input);
// Parses any bytes; lines it does not understand are ignored.
UninstallContent parseUninstallData(const std::string& text);

// Uninstall.DAT in the uninstall folder (installDir joined with the
// settings' UninstallSubdir).
std::string uninstallDataPath();
// Writes Uninstall.DAT from uninstallEntries, the current language's
// strings, the AutoClose list and the association and firewall texts.
// True when the write succeeded.
bool writeUninstallData();
// Reads and parses a file; a missing or unreadable file gives empty content.
UninstallContent readUninstallData(const std::string& path);
// A reinstallation starts its association and firewall lines from the
// earlier installation's Uninstall.DAT: what the first installation found
// (and created or opened) is what the uninstaller must give back, however
// often the product was installed over itself since.
void continueUninstallData(const std::string& earlierUninstallFolder);
