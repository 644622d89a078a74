// A fresh run for the user-interface tests: default settings and options,
// and a language table whose string n reads "<language tag><n>" (en7, de7),
// except for the texts that carry conversions.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "archive/settings.h"
#include "platform/fake/fake.h"
#include "platform/fake/fake_dialogs.h"
#include "report/install_log.h"
#include "run/install_state.h"
#include "run/set_options.h"
#include "ui/language_string.h"
#include "ui/pages.h"
#include "ui/progress.h"

namespace uitest {

// Texts with conversions, the same in every language but for the tag.
inline const std::map<int, std::string>& patternTexts() {
  static const std::map<int, std::string> texts = {
      {16, "no drive %c:"},         {18, "not %s itself"},  {19, "need %s on %c:, free %s"},
      {22, "use existing %s?"},     {23, "create %s?"},     {73, "cannot write in %s"},
  };
  return texts;
}

// Languages named `names`, tags taken from `tags` ("en", "de", ...).
inline void useLanguages(const std::vector<std::string>& names, const std::vector<std::string>& tags) {
  LanguageTable& table = settings.Languages;
  table.LanguageNames = names;
  table.LanguageStrings.assign(100, std::vector<std::string>());
  for (int n = 0; n < 100; ++n) {
    for (const std::string& tag : tags) {
      auto pattern = patternTexts().find(n);
      table.LanguageStrings[n].push_back(pattern != patternTexts().end() ? tag + ":" + pattern->second
                                                                         : tag + std::to_string(n));
    }
  }
  table.currentLanguage = chooseInitialLanguage(names);
  ForgetLanguageExpansions();
}

inline void freshRun() {
  settings = Settings();
  commandLineOptions = CommandLineOptions();
  previousInstall = PreviousInstall();
  reinstall = false;
  folderHeldFiles = false;
  archiveHeader = ArchiveHeader();
  errorText.clear();
  progressWindow = 0;
  progressBar = 0;
  useLanguages({"English"}, {"en"});
  ConnectUserInterface();
}

// The dialogs opened so far from one template.
inline std::vector<fake::DialogRecord> dialogsOf(const std::string& templateName) {
  std::vector<fake::DialogRecord> found;
  for (const fake::DialogRecord& d : fake::dialogs())
    if (d.templateName == templateName) found.push_back(d);
  return found;
}

}  // namespace uitest
