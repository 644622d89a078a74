// Files saved for the user after the shortcuts: the background picture for
// the uninstaller and the readme and license texts.
#pragma once

#include <string>
#include <vector>

// One text to write as a file.
struct SavedTextFile {
  std::size_t entry;  // index in the list of texts
  std::string name;   // file name inside the installation folder
};
// The files for a list of texts: empty entries are skipped; the first
// written entry is "<base>.txt" when it is also the last entry of the list,
// otherwise every written entry is "<base><n>.txt", n counting the entries
// written so far (1, 2, ...).
std::vector<SavedTextFile> savedTextFiles(const std::vector<std::string>& texts, const char* base);

// Saves the picture (when loaded and asked for) in dataFolder and the texts
// (when asked for) in installDir, recording each for removal.
void saveInstalledFiles();
