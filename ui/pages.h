// The wizard pages, the question boxes and the closing of listed windows.
#pragma once

#include <string>

// Text number n of the current language with its placeholders replaced;
// empty when n or the language lies outside the table.
std::string LanguageString(int n);

// True when the user chose a language.
bool RunLanguagePage();
// True when the user went on.
bool RunGreetingPage(const std::string& text);
// True when there is no password or the user entered the right one.
bool RunPasswordPage();
enum class TextPageKind { License, Readme };
// True when the user went on.
bool RunTextPage(TextPageKind kind, const std::string& text);
// The closing summary; sets the three choices below.
void RunSummaryPage();
extern bool openAtExit;
extern bool runAtExit;
extern bool viewLogAtExit;

// Question boxes in the language's words.
bool AskYesNo(const std::string& text, const std::string& caption);
bool AskOkCancel(const std::string& text, const std::string& caption);

// Closes the AutoClose windows marked with `phaseBit` (1 installer, 2
// uninstaller); afterwards only the entries marked for the uninstaller stay.
void CloseListedWindows(int phaseBit);
