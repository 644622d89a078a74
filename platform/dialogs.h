// Dialog boxes from the program's templates, their controls, the message
// loop, message-box button texts, the wait cursor, the folder browser and
// the few window-geometry calls the pages need (user32, comctl32, shell32).
//
// Dialog procedures have the portable type plat::WindowProc (platform/
// window.h) and answer like a Windows DLGPROC: nonzero = handled.
#pragma once

#include "platform/types.h"
#include "platform/ui.h"
#include "platform/window.h"

namespace plat {

enum : std::uint32_t {
  kWmQueryEndSession = 0x0011,
  kWmQuit = 0x0012,
};
// Notification codes (the high word of WM_COMMAND's wParam).
enum : int { kBnClicked = 0, kLbnSelChange = 1, kLbnDblClk = 2, kEnChange = 0x300 };

// DialogBoxParamA with a template of the running program: the value given
// to endDialog, -1 when the dialog could not be made.
std::intptr_t dialogBoxParam(const std::string& templateName, WindowHandle owner, WindowProc proc,
                             std::intptr_t param);
// CreateDialogParamA (modeless); 0 on failure.
WindowHandle createDialogParam(const std::string& templateName, WindowHandle owner, WindowProc proc,
                               std::intptr_t param);
bool endDialog(WindowHandle dialog, std::intptr_t result);
// The message result of a handled message (DWLP_MSGRESULT).
void setDialogResult(WindowHandle dialog, std::intptr_t result);

// Controls of a dialog, by id.
bool setDlgItemText(WindowHandle dialog, int id, const std::string& text);
std::string getDlgItemText(WindowHandle dialog, int id);
bool enableDlgItem(WindowHandle dialog, int id, bool enable);
bool showDlgItem(WindowHandle dialog, int id, bool show);
void checkDlgButton(WindowHandle dialog, int id, bool checked);
int dlgButtonState(WindowHandle dialog, int id);           // BM_GETCHECK: 1 = checked
void limitDlgItemText(WindowHandle dialog, int id, int limit);  // EM_LIMITTEXT
// List boxes; results as LB_* gives them (-1 = LB_ERR).
int listAddString(WindowHandle dialog, int id, const std::string& text);
int listSelectString(WindowHandle dialog, int id, const std::string& prefix);  // from the start
int listSetCurSel(WindowHandle dialog, int id, int index);
int listGetCurSel(WindowHandle dialog, int id);
// Posts PBM_SETPOS to a progress bar.
bool postProgressPosition(WindowHandle bar, int position);

// Geometry. "Normal" is the restored position of a minimised window
// (GetWindowPlacement / SetWindowPlacement).
bool getWindowRect(WindowHandle window, Rect* out);
bool isIconic(WindowHandle window);
bool getNormalRect(WindowHandle window, Rect* out);
bool setNormalRect(WindowHandle window, const Rect& rect);
bool moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint);

// Removes and dispatches the waiting messages of the thread, at most `limit`
// of them (all of them for a negative limit); true when a WM_DESTROY or
// WM_QUIT was among them.
constexpr int kEveryWaitingMessage = -1;
bool dispatchPendingMessages(int limit = kEveryWaitingMessage);

// Installs (unless one is in place) a one-shot hook that gives the buttons
// IDYES, IDNO and IDCANCEL of the next activated window these texts.
void setMessageBoxButtonTexts(const std::string& yes, const std::string& no, const std::string& cancel);

// SetCursor(LoadCursorA(NULL, IDC_WAIT)) when on, SetCursor(NULL) when off.
void setWaitCursor(bool on);

// GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SNATIVELANGNAME).
std::string userNativeLanguageName();

// SHBrowseForFolderA with the BIF_ flags, rooted at the computer's drives
// when asked, starting at `path`; a chosen folder's path replaces `path`.
bool browseForFolder(WindowHandle owner, bool rootAtDrives, std::uint32_t bifFlags, const std::string& title,
                     std::string& path);

}  // namespace plat
