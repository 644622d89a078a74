// Preparing shortcut records: everything a link needs that is not the
// link file itself.
#include "actions/folder_variables.h"
#include "actions/shortcuts.h"
#include "actions/install_file.h"
#include "platform/files.h"
#include "run/options.h"
#include "sg_core/file_specs.h"
#include "sg_core/paths.h"
#include "ui/language_string.h"

namespace {

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string unquoted(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

bool folderUsable(const std::string& folder) {
  std::string current = plat::getCurrentDirectory();
  if (!plat::setCurrentDirectory(folder)) return false;
  plat::setCurrentDirectory(current);
  return true;
}

// ~"program" rest: the program becomes the target, the rest the arguments.
void splitProgramArguments(ShortcutRecord& record) {
  const std::string& args = record.Arguments;
  if (args.size() < 2 || args[0] != '~' || args[1] != '"') return;
  std::string program;
  std::size_t i = 2;
  for (; i < args.size(); ++i) {
    if (args[i] == '"') {
      if (i + 1 < args.size() && args[i + 1] == '"') {
        program += '"';
        ++i;
        continue;
      }
      ++i;
      break;
    }
    program += args[i];
  }
  record.Target = unquoted(TrimBlanks(program));
  std::size_t rest = i;
  while (rest < args.size() && isWhite(args[rest])) ++rest;
  record.Arguments = args.substr(rest);
}

void addFileShortcut(const FileRecordFields& record, const std::string& target) {
  shortcutList.push_back(FileShortcut(record, target));
}

// InstallFile reaches the shortcut list through its service table.
const bool servicesSet = [] {
  installFileServices.addShortcut = addFileShortcut;
  return true;
}();

}  // namespace

std::vector<ShortcutRecord> shortcutList;

ShortcutRecord FileShortcut(const FileRecordFields& file, const std::string& target) {
  ShortcutRecord record;
  record.Target = target;
  record.Name = file.FileText;
  record.Icon = file.ShortcutIcon;
  record.Arguments = file.ShortcutArguments;
  record.WorkingFolder = file.ShortcutWorkingFolder;
  record.OnDesktop = (file.FileFlags & kFileDesktopShortcut) ? 1 : 0;
  record.InStartMenu = (file.FileFlags & kFileStartMenuShortcut) ? 1 : 0;
  record.InStartup = file.DestinationKind == 5 ? 1 : 0;
  record.NoRemoval = (file.FileFlags & kFileShared) ? 1 : 0;
  record.ExpandTarget = false;
  return record;
}

void PrepareShortcut(ShortcutRecord& record) {
  ExpandFolderVariables(record.Arguments);
  ExpandFolderVariables(record.WorkingFolder);
  record.WorkingFolder = unquoted(TrimBlanks(record.WorkingFolder));
  if (record.WorkingFolder.empty() || !folderUsable(record.WorkingFolder)) record.WorkingFolder = installDir;
  splitProgramArguments(record);
  if (record.ExpandTarget) ExpandFolderVariables(record.Target);
  if (record.Name.empty()) record.Name = FillText(LanguageString(38), {FileNamePart(record.Target)});
  // The icon names a file like the target does, so its folder variables are
  // expanded before a still relative path is taken inside the uninstall
  // folder; resolving first would prefix "%InstallDir%..." with that folder.
  ExpandFolderVariables(record.Icon);
  if (!record.Icon.empty()) ResolveRelative(record.Icon, UninstallDirFolder());
}

std::string LinkWorkingFolder(const std::string& folder) {
  std::string result = TrimBlanks(folder);
  if (!result.empty() && result.back() == '\\') result.pop_back();
  if (result.size() == 2 && result[1] == ':' &&
      ((result[0] >= 'A' && result[0] <= 'Z') || (result[0] >= 'a' && result[0] <= 'z')))
    result += '\\';
  return result;
}

std::string LinkFileName(const std::string& link) {
  for (std::size_t i = 0; i + 4 <= link.size(); ++i)
    if (EqualsIgnoringCase(link.substr(i, 4), ".LNK")) return link;
  return link + ".LNK";
}
