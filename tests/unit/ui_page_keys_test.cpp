// The pages by keyboard and close box: Esc and the close box do what each
// page's Cancel does, the summary page (no Cancel) stays open, and every
// page opens with the focus where the template's first usable Tab stop is,
// the license pages on their text rather than on accept. The fake's
// templates are held to resources/dialogs.rc so that its first focus is the
// real one.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "platform/fake/fake_windows.h"
#include "resources/dialog_ids.h"
#include "tests/unit/ui_test_support.h"
#include "ui/install_dir.h"
#include "ui/pages.h"

namespace {

class PageKeysTest : public testing::Test {
 protected:
  void SetUp() override { uitest::freshRun(); }
};

struct Page {
  const char* name;
  std::function<void()> prepare;
  std::function<bool()> run;
};

const std::vector<Page>& pagesWithCancel() {
  static const std::vector<Page> pages = {
      {"language", [] { uitest::useLanguages({"English", "Deutsch"}, {"en", "de"}); }, RunLanguagePage},
      {"greeting", [] {}, [] { return RunGreetingPage("Welcome"); }},
      {"password", [] { settings.Password = "Secret"; }, RunPasswordPage},
      {"license", [] {}, [] { return RunTextPage(TextPageKind::License, "Terms"); }},
      {"license, second template",
       [] { settings.ProductFlags = ProductFlags::fromWords(0, kWord2LicenseSecondTemplate); },
       [] { return RunTextPage(TextPageKind::License, "Terms"); }},
      {"readme", [] {}, [] { return RunTextPage(TextPageKind::Readme, "Notes"); }},
      {"folder", [] { installDir = "C:\\Program Files\\Demo"; }, RunDirectoryPage},
  };
  return pages;
}

struct Leaving {
  const char* name;
  void (*act)(plat::WindowHandle page);
};
const Leaving kEscape{"Esc", fake::pressEscape};
const Leaving kCloseBox{"close box", fake::clickCloseBox};

struct Outcome {
  bool wentOn;
  bool endedByTheUser;    // the page closed itself on the user's action
  std::intptr_t result;   // what its dialog box returned
};

Outcome runLeaving(const Page& page, void (*act)(plat::WindowHandle)) {
  uitest::freshRun();
  page.prepare();
  bool ended = false;
  fake::scriptDialog([&](plat::WindowHandle dialog) {
    act(dialog);
    ended = fake::dialogRecord(dialog)->ended;
  });
  const bool wentOn = page.run();
  return Outcome{wentOn, ended, fake::dialogs().back().result};
}

void clickCancel(plat::WindowHandle dialog) { fake::clickButton(dialog, IDC_CANCEL); }

TEST_F(PageKeysTest, EscAndTheCloseBoxAreEachPagesCancel) {
  for (const Page& page : pagesWithCancel()) {
    const Outcome cancelled = runLeaving(page, clickCancel);
    ASSERT_TRUE(cancelled.endedByTheUser) << page.name;
    ASSERT_FALSE(cancelled.wentOn) << page.name;
    for (const Leaving& leaving : {kEscape, kCloseBox}) {
      const Outcome left = runLeaving(page, leaving.act);
      SCOPED_TRACE(std::string(page.name) + ", " + leaving.name);
      // A page that ignored the key would stay open and end only when the
      // script gives up (-1), which also reads as "did not go on".
      EXPECT_TRUE(left.endedByTheUser);
      EXPECT_EQ(left.result, cancelled.result);
      EXPECT_FALSE(left.wentOn);
    }
  }
}

TEST_F(PageKeysTest, TheSummaryPageStaysOpenAndKeepsItsTicks) {
  settings.FinishOpenTarget = "readme.txt";
  settings.FinishRunCommand = "tool.exe";
  fake::scriptDialog([](plat::WindowHandle page) {
    fake::setChecked(page, IDC_OPEN, false);
    fake::pressEscape(page);
    fake::clickCloseBox(page);
    EXPECT_FALSE(fake::dialogRecord(page)->ended);
    fake::clickButton(page, IDC_NEXT);
  });
  RunSummaryPage();
  EXPECT_EQ(fake::dialogs().back().result, 1);
  EXPECT_FALSE(openAtExit);
  EXPECT_TRUE(runAtExit);
}

TEST_F(PageKeysTest, EachPageOpensWithTheFocusOnItsFirstUsableTabStop) {
  struct Case {
    const char* name;
    std::function<void()> open;
    int focus;
  } cases[] = {
      {"language", [] { RunLanguagePage(); }, IDC_LANGUAGES},
      {"greeting", [] { RunGreetingPage("Welcome"); }, IDC_NEXT},
      {"password", [] { settings.Password = "Secret"; RunPasswordPage(); }, IDC_PASSWORD},
      // Enter or Space on a focused accept button would accept unread.
      {"license", [] { RunTextPage(TextPageKind::License, "Terms"); }, IDC_TEXT},
      {"license, second template",
       [] {
         settings.ProductFlags = ProductFlags::fromWords(0, kWord2LicenseSecondTemplate);
         RunTextPage(TextPageKind::License, "Terms");
       },
       IDC_TEXT},
      {"readme", [] { RunTextPage(TextPageKind::Readme, "Notes"); }, IDC_NEXT},
      {"folder", [] { RunDirectoryPage(); }, IDC_FOLDER},
      {"summary with both choices",
       [] {
         settings.FinishOpenTarget = "readme.txt";
         settings.FinishRunCommand = "tool.exe";
         RunSummaryPage();
       },
       IDC_RUN},
      {"summary with its boxes hidden", [] { RunSummaryPage(); }, IDC_NEXT},
  };
  for (const Case& c : cases) {
    uitest::freshRun();
    int focus = -1;
    fake::scriptDialog([&focus](plat::WindowHandle page) { focus = fake::focusedItem(page); });
    c.open();
    EXPECT_EQ(focus, c.focus) << c.name;
  }
}

TEST_F(PageKeysTest, TheLicenseTextOpensWithNothingSelected) {
  for (std::uint32_t word2 : {0u, static_cast<std::uint32_t>(kWord2LicenseSecondTemplate)}) {
    uitest::freshRun();
    settings.ProductFlags = ProductFlags::fromWords(0, word2);
    plat::WindowHandle text = 0;
    fake::scriptDialog([&text](plat::WindowHandle page) { text = plat::getDlgItem(page, IDC_TEXT); });
    RunTextPage(TextPageKind::License, "Terms");
    ASSERT_NE(text, 0u);
    // Posted, so that it lands after the dialog manager's select-all of the
    // control it focuses first.
    bool deselected = false;
    for (const fake::WindowMessage& m : fake::windowMessages())
      if (m.window == text && m.message == plat::kEmSetSel && m.wParam == 0 && m.lParam == 0 && m.posted)
        deselected = true;
    EXPECT_TRUE(deselected) << word2;
  }
}

// --- The fake's templates against the resource script -----------------------

std::string readSource(const std::string& relative) {
  std::ifstream in(std::string(VORLUNE_SOURCE_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// The object-like #define lines of a file, comments dropped.
std::map<std::string, std::string> definesOf(const std::string& text) {
  std::map<std::string, std::string> defines;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    for (const char* comment : {"//", "/*"})
      if (line.find(comment) != std::string::npos) line.erase(line.find(comment));
    std::istringstream words(line);
    std::string directive, name;
    words >> directive >> name;
    if (directive != "#define" || name.empty()) continue;
    std::string value;
    std::getline(words, value);
    defines[name] = trim(value);
  }
  return defines;
}

// Comma-separated fields, commas inside quotes kept.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted)
      fields.emplace_back();
    else
      fields.back() += c;
  }
  for (std::string& f : fields) f = trim(f);
  return fields;
}

struct RcTemplate {
  std::vector<int> controls, tabStops;
};

// The templates of resources/dialogs.rc by name: each CONTROL's id and
// whether its style has WS_TABSTOP, with the script's own macros expanded.
std::map<std::string, RcTemplate> resourceScriptTemplates() {
  std::map<std::string, std::string> names = definesOf(readSource("resources/dialog_ids.h"));
  const std::map<std::string, std::string> macros = definesOf(readSource("resources/dialogs.rc"));
  names.insert(macros.begin(), macros.end());
  std::function<unsigned long(const std::string&)> value = [&](const std::string& expression) {
    unsigned long v = 0;
    std::istringstream parts(expression);
    for (std::string part; std::getline(parts, part, '|');) {
      part = trim(part);
      auto named = names.find(part);
      v |= named != names.end() ? value(named->second) : std::stoul(part, nullptr, 0);
    }
    return v;
  };
  const unsigned long kTabStop = 0x00010000;
  std::map<std::string, RcTemplate> templates;
  std::istringstream lines(readSource("resources/dialogs.rc"));
  RcTemplate* current = nullptr;
  for (std::string line; std::getline(lines, line);) {
    line = trim(line);
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    if (second == "DIALOG") current = &templates[first];
    if (current == nullptr) continue;
    if (first == "END") current = nullptr;
    auto macro = macros.find(first);
    if (macro != macros.end() && line == first) line = macro->second;
    if (line.compare(0, 8, "CONTROL ") != 0) continue;
    const std::vector<std::string> f = fieldsOf(line.substr(8));
    EXPECT_EQ(f.size(), 8u) << line;
    if (f.size() < 4) continue;
    const int id = static_cast<int>(value(f[1]));
    current->controls.push_back(id);
    if (value(f[3]) & kTabStop) current->tabStops.push_back(id);
  }
  return templates;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(FakeDialogTemplates, FollowTheResourceScript) {
  const std::map<std::string, RcTemplate> script = resourceScriptTemplates();
  std::set<std::string> scriptNames, programNames;
  for (const auto& entry : script) scriptNames.insert(entry.first);
  for (const char* name : {DLG_LANGUAGE, DLG_GREETING, DLG_LICENSE, DLG_LICENSE2, DLG_README, DLG_README2,
                           DLG_CHOOSEDIR, DLG_PASSWORD, DLG_PROGRESS, DLG_SUMMARY})
    programNames.insert(upper(name));
  EXPECT_EQ(scriptNames, programNames);
  for (const auto& entry : script) {
    const fake::TemplateLayout* layout = fake::templateLayout(entry.first);
    ASSERT_NE(layout, nullptr) << entry.first;
    EXPECT_EQ(layout->controls, entry.second.controls) << entry.first;
    EXPECT_EQ(layout->tabStops, entry.second.tabStops) << entry.first;
  }
}

}  // namespace
