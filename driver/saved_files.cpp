// The picture and the readme and license texts saved for the user.
#include "driver/saved_files.h"

#include <cstdio>

#include "archive/settings.h"
#include "driver/phases.h"
#include "run/install_state.h"
#include "run/options.h"
#include "sg_core/checked_index.h"
#include "sg_core/paths.h"
#include "sg_core/whole_file.h"
#include "uninstall/entries.h"

std::vector<SavedTextFile> savedTextFiles(const std::vector<std::string>& texts, const char* base) {
  std::vector<SavedTextFile> files;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].empty()) continue;
    char name[64];
    if (files.empty() && i + 1 == texts.size())
      std::snprintf(name, sizeof name, "%s.txt", base);
    else
      std::snprintf(name, sizeof name, "%s%d.txt", base, static_cast<int>(files.size() + 1));
    // Keeps the index in texts, which differs from the position in files once an empty entry was
    // skipped; saveTexts finds the content by it.
    files.push_back({i, name});
  }
  return files;
}

namespace {

void saveTexts(const std::vector<std::string>& texts, const char* base) {
  for (const SavedTextFile& file : savedTextFiles(texts, base)) {
    const std::string path = JoinPath(installDir, file.name);
    // A text is recorded for removal only when its write returned 0, unlike the picture below.
    if (WriteWholeFile(path, itemAt(texts, static_cast<std::int64_t>(file.entry))) == 0) addUninstallEntry(path, kUninstallFile);
  }
}

}  // namespace

void saveInstalledFiles() {
  const ProductFlags& flags = settings.ProductFlags;
  if (installationPhases.backgroundPictureLoaded() && flags.word1Has(kWord1SaveBackgroundPicture)) {
    const std::string path = JoinPath(dataFolder, "Installer Background.BMP");
    installationPhases.saveBackgroundPicture(path);
    // Recorded even when the save failed: a half-written file must go too.
    addUninstallEntry(path, kUninstallFile);
  }
  // Outside automatic mode showTextPages has already put a heading string at the front of these
  // lists, so a non-empty heading is saved as a numbered file of its own.
  if (flags.word2Has(kWord2SaveReadmeFiles)) saveTexts(settings.ReadmeTexts, "readme");
  if (flags.word2Has(kWord2SaveLicenseFiles)) saveTexts(settings.LicenseTexts, "eula");
}
