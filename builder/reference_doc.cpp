#include "builder/reference_doc.h"

#include <cstdio>

#include "archive/flags.h"
#include "builder/languages/shipped_languages.h"

namespace builder {

namespace {

std::string hex(std::uint32_t mask) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(mask));
  return text;
}

// A table cell: a "|" would end the cell early, a line break the row, and
// "<product>" would be read as markup.
std::string cell(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '|')
      out += "\\|";
    else if (*p == '\n')
      out += "<br>";
    else if (*p == '<')
      out += "&lt;";
    else if (*p == '>')
      out += "&gt;";
    else
      out += *p;
  }
  return out;
}

void table(std::string* out, const FlagBit* bits, std::size_t count, int word) {
  *out += "| name | bit | meaning |\n|---|---|---|\n";
  for (std::size_t i = 0; i < count; ++i) {
    if (bits[i].word != word) continue;
    *out += "| `" + std::string(bits[i].name) + "` | " + hex(bits[i].mask) + " | " + cell(bits[i].description) + " |\n";
  }
}

// What the installer and the uninstaller use each number for.
struct StringRole {
  int number;
  const char* role;
};

constexpr StringRole kStringRoles[] = {
    {0, "title on the background window"},
    {1, "greeting page text"},
    {2, "folder step: earlier installation found (title)"},
    {3, "folder step: the product is already installed in the folder"},
    {4, "folder step: this version is already installed in the folder"},
    {5, "folder step: an older version is installed in the folder"},
    {6, "folder step: a newer version is installed in the folder"},
    {7, "folder step: question whether to install into that folder"},
    {8, "progress status: preparing"},
    {9, "update-only setup (RequireMinimumVersion): the installed version is not one it updates"},
    {10, "uninstaller: report of what could not be removed (%s: the problem lines)"},
    {11, "folder page prompt"},
    {12, "required master product missing (%s: its name)"},
    {13, "damaged setup (%d: the error code)"},
    {14, "folder step: not a valid folder name"},
    {15, "uninstaller: caption of the completion message"},
    {16, "folder step: the drive does not exist (%c: the letter)"},
    {17, "folder step: a drive's root folder was chosen"},
    {18, "folder step: a protected folder was chosen (%s: the folder)"},
    {19, "folder step: not enough free space (%s needed, %c drive, %s free)"},
    {20, "caption of questions and warnings"},
    {21, "caption of error boxes (\"Error\" when empty)"},
    {22, "folder step: confirm an existing folder (%s)"},
    {23, "folder step: confirm a folder to be created (%s)"},
    {24, "folder step: caption"},
    {25, "folder step: the folder could not be created"},
    {26, "request for the next volume (%d: its number, %c: the drive)"},
    {27, "caption of the volume request"},
    {28, "question when Cancel is pressed during the installation"},
    {29, "progress status: unpacking files"},
    {30, "volume request: not the right volume"},
    {31, "heading of a write problem line in the log"},
    {32, "progress status: creating shortcuts"},
    {33, "name of the uninstaller's shortcut"},
    {34, "uninstaller: completion message"},
    {35, "uninstaller: caption of the shared-file question"},
    {36, "progress status: completing"},
    {37, "restart question after the installation"},
    {38, "name of a shortcut that has none (%s: the target's file name)"},
    {39, "progress window heading (installation)"},
    {40, "end of installation: problems, offer to read the log (%s: the log file)"},
    {41, "caption of that question"},
    {42, "completion text (summary page or message box)"},
    {43, "completion caption (summary page title)"},
    {44, "license page title"},
    {45, "license page: accept button"},
    {46, "license page: decline button"},
    {47, "license page prompt"},
    {48, "Next / OK button"},
    {49, "Cancel button, also in question boxes"},
    {50, "readme page title"},
    {51, "readme page prompt"},
    {52, "folder page: Browse button"},
    {53, "uninstaller: confirmation question"},
    {54, "progress window caption (installation); progress status line"},
    {55, "progress window caption (uninstallation); caption of the confirmation"},
    {56, "uninstaller: question before a font is removed (%s: the font; AskBeforeFontRemoval)"},
    {57, "uninstaller: caption of the font question"},
    {58, "uninstaller: problem line of a file that could not be deleted"},
    {59, "uninstaller: question before a shared file is deleted (%s: the file; AskBeforeSharedRemoval)"},
    {60, "reserved (empty)"},
    {61, "this Windows version is excluded (%s: its name)"},
    {62, "progress status: checking the installation data"},
    {63, "first license text, shown before the license files (empty: none)"},
    {64, "first readme text, shown before the readme files (empty: none)"},
    {65, "greeting page title"},
    {66, "folder step: a network folder was chosen (LocalFoldersOnly)"},
    {67, "uninstaller status: removing fonts"},
    {68, "uninstaller status: removing files"},
    {69, "uninstaller status: removing registry entries"},
    {70, "uninstaller status: removing file associations"},
    {71, "progress window heading (uninstallation)"},
    {72, "folder step: the installed version is older than WarnVersion (WarnOlderVersion)"},
    {73, "folder step: the folder cannot be written (%s)"},
    {74, "uninstaller: restart question (RestartAfterUninstall)"},
    {75, "password page title"},
    {76, "password page prompt"},
    {77, "administrator rights required"},
    {78, "administrator rights missing: question whether to go on"},
    {79, "Yes button of question boxes"},
    {80, "No button of question boxes"},
    {81, "a 64-bit setup (Target64Bit) on a 32-bit Windows"},
    {82, "language page prompt"},
    {83, "summary page: check box to open the document"},
    {84, "summary page: check box to run the program"},
    {85, "summary page: check box to view the log"},
    {86, "name of the log's shortcut (LogStartMenuLink)"},
};

const char* roleOf(int number) {
  for (const StringRole& r : kStringRoles)
    if (r.number == number) return r.role;
  return "";
}

}  // namespace

std::string languageStringReferenceMarkdown() {
  std::string out =
      "# Language strings\n"
      "\n"
      "<!-- Written by `vorlune-reference-doc strings` from the shipped English\n"
      "     strings (builder/languages/english.cpp); do not edit by hand.\n"
      "     Regenerate: build/native/vorlune-reference-doc strings > docs/language-strings.md -->\n"
      "\n"
      "Every text the setup and the uninstaller show is a numbered string of the\n"
      "current language. A project overrides one by its number in\n"
      "`[languages.<Name>]` (`42 = \"All done.\"`, see project-file.md). The\n"
      "installer replaces `<product>`, `<description>` and `<os>` (the Windows\n"
      "folder) in every string; `%s`, `%d` and `%c` are filled in by the code that\n"
      "shows it, so a replacement must keep them, in the same order. English,\n"
      "Deutsch and Français are shipped with every number below.\n"
      "\n"
      "| n | where it is used | English text |\n"
      "|---|---|---|\n";
  for (std::size_t i = 0; i < kEnglish.count; ++i) {
    const NumberedText& s = kEnglish.strings[i];
    out += "| " + std::to_string(s.number) + " | " + cell(roleOf(s.number)) + " | " + cell(s.text) + " |\n";
  }
  return out;
}

std::string flagReferenceMarkdown() {
  std::string out;
  out +=
      "# Flags\n"
      "\n"
      "<!-- Written by `vorlune-reference-doc flags` from the flag tables of\n"
      "     archive/flags.h; do not edit by hand. Regenerate:\n"
      "     build/native/vorlune-reference-doc flags > docs/flags.md -->\n"
      "\n"
      "A project switches a flag on with its name in `[flags]`\n"
      "(`UninstallSupport = true`); `vorlune-build inspect` prints the same names.\n"
      "Every flag not given is off, except `PackedData`, `ShowFolderPage`,\n"
      "`TestDataChecksums` and `ShowProgressWindow`, which are on unless set to\n"
      "false (see project-file.md). The bit is the flag's mask in its flag word of\n"
      "the settings block (archive-format.md). A bit not listed has no effect.\n"
      "\n"
      "## Flag word 1\n"
      "\n";
  table(&out, kProductFlagTable, kProductFlagCount, 1);
  out +=
      "\n"
      "`RestartRequired` is also set by the installer itself while it runs,\n"
      "when a file waits for the next restart.\n"
      "\n"
      "## Flag word 2\n"
      "\n";
  table(&out, kProductFlagTable, kProductFlagCount, 2);
  out +=
      "\n"
      "## Excluded systems\n"
      "\n"
      "Names for `[system] excluded`: the setup refuses to install on each\n"
      "system listed.\n"
      "\n";
  table(&out, kExcludedSystemTable, kExcludedSystemCount, 0);
  return out;
}

}  // namespace builder
