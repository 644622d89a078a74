// The wizard pages and the closing of listed windows.
#pragma once

#include <string>

#include "platform/types.h"
#include "ui/language_string.h"
#include "ui/questions.h"

// Places a page in the middle of the screen (every page does it first).
void CentrePage(plat::WindowHandle page);

// True when the user chose a language.
bool RunLanguagePage();
// True when the user went on.
bool RunGreetingPage(const std::string& text);
// True when there is no password or the user entered the right one.
bool RunPasswordPage();
enum class TextPageKind { License, Readme };
// One license or readme page showing `text` with its placeholders
// replaced; true when the user went on.
bool RunTextPage(TextPageKind kind, const std::string& text);
// The closing summary; sets the three choices below.
void RunSummaryPage();
extern bool openAtExit;
extern bool runAtExit;
extern bool viewLogAtExit;

// Closes the AutoClose windows marked with `phaseBit` (1 installer, 2
// uninstaller); after the installer's pass only the entries marked for the
// uninstaller stay.
void CloseListedWindows(int phaseBit);

// Sets the hooks through which the failure reports and endProcess reach
// the user interface (language strings, question owner and boxes, summary
// page, progress window, message dispatch). Called once at start-up.
void ConnectUserInterface();
