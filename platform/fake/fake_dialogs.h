// Control API of the fake's dialog boxes: a scripted user for modal
// dialogs, the user's actions as Windows would send them, the state of each
// control, window geometry, the message queue, and what the question-box
// hook, the wait cursor and the folder browser were asked to do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace fake {

// The user of the next modal dialog (one script per dialog, in the order
// the dialogs open). The script acts through clickButton & co.; a dialog the
// script leaves open, or one with no script, ends with -1.
using DialogScript = std::function<void(plat::WindowHandle dialog)>;
void scriptDialog(DialogScript script);

struct DialogRecord {
  std::string templateName;
  plat::WindowHandle handle = 0, owner = 0;
  bool modal = true;
  bool ended = false;  // endDialog or destroyWindow
  std::intptr_t result = -1;
};
// Every dialog made so far, in order.
const std::vector<DialogRecord>& dialogs();
// The dialog's record; null for other windows.
const DialogRecord* dialogRecord(plat::WindowHandle dialog);

// The user's actions, delivered to the dialog procedure.
std::intptr_t sendToDialog(plat::WindowHandle dialog, std::uint32_t message, std::uintptr_t wParam,
                           std::intptr_t lParam);
void clickButton(plat::WindowHandle dialog, int id);
// Esc, as the dialog manager hands it on: WM_COMMAND IDCANCEL.
void pressEscape(plat::WindowHandle dialog);
// The close box: WM_CLOSE, which the default dialog procedure turns into
// WM_COMMAND IDCANCEL when the page leaves it unhandled.
void clickCloseBox(plat::WindowHandle dialog);
void typeText(plat::WindowHandle dialog, int id, const std::string& text);  // then EN_CHANGE
void selectListItem(plat::WindowHandle dialog, int id, int index, bool doubleClick = false);
void setChecked(plat::WindowHandle dialog, int id, bool checked);

// A control's state. Controls are those of the template (by id).
bool hasItem(plat::WindowHandle dialog, int id);
std::string itemText(plat::WindowHandle dialog, int id);
bool itemEnabled(plat::WindowHandle dialog, int id);
bool itemVisible(plat::WindowHandle dialog, int id);
bool itemChecked(plat::WindowHandle dialog, int id);
int itemLimit(plat::WindowHandle dialog, int id);  // 0 = none set
std::vector<std::string> listItems(plat::WindowHandle dialog, int id);
std::string windowTitle(plat::WindowHandle window);  // last setWindowText
std::intptr_t dialogResultValue(plat::WindowHandle dialog);  // setDialogResult
// The id of the control that has the keyboard focus, 0 for none: the first
// usable Tab stop when the page's WM_INITDIALOG answered nonzero.
int focusedItem(plat::WindowHandle dialog);

// A template as the fake lays it out: its controls and, in Tab order, the
// ones with WS_TABSTOP. Null for a name the program has no template for.
struct TemplateLayout {
  const char* name;
  std::vector<int> controls, tabStops;
};
const TemplateLayout* templateLayout(const std::string& name);

// Geometry: new dialogs are 400 x 300 at (10, 20), not minimised.
void setWindowRect(plat::WindowHandle window, const plat::Rect& rect);
plat::Rect windowRect(plat::WindowHandle window);
void setIconic(plat::WindowHandle window, bool iconic, const plat::Rect& normal);
plat::Rect normalRect(plat::WindowHandle window);
struct MoveCall {
  plat::WindowHandle window;
  int x, y, width, height;
  bool repaint;
};
const std::vector<MoveCall>& moveCalls();

// What the next dispatchPendingMessages delivers (up to its limit, in
// order): each action runs once; one that returns true stands for a
// WM_DESTROY or WM_QUIT in the queue.
void queueMessage(std::function<bool()> action);
std::size_t queuedMessageCount();  // queued and not yet delivered
int pumpCount();  // dispatchPendingMessages calls so far

struct ButtonTextHook {
  std::string yes, no, cancel;
  std::size_t boxesBefore;  // fake::messageBoxes().size() when it was set
};
const std::vector<ButtonTextHook>& buttonTextHooks();
const std::vector<bool>& waitCursorCalls();  // true = wait cursor set, false = cleared
void setUserNativeLanguageName(const std::string& name);  // default "English"

struct BrowseCall {
  plat::WindowHandle owner;
  bool rootAtDrives;
  std::uint32_t flags;
  std::string title, initial;
};
// The answer of the next folder browser: a chosen path, or none (Cancel).
void scriptBrowse(bool chosen, const std::string& path = "");
const std::vector<BrowseCall>& browseCalls();

void resetDialogs();  // done by fake::reset

}  // namespace fake
