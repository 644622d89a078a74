// Dialog boxes, controls, the message loop and the page helpers over user32,
// comctl32 and shell32.
#include "platform/dialogs.h"
#include "platform/win32/window_procs.h"

#include <commctrl.h>
#include <shlobj.h>

namespace plat {

using win32::hwnd;

namespace {

// Wraps user32, comctl32 and shell32 calls behind portable handles and std::string, for the thread
// that owns the dialogs. Dialogs start from a template and a portable window procedure, and their
// controls are then reached by dialog handle and control id, with control messages going through
// one shared sender. Two parts hold state across calls: the message box texts wait in globals
// until a one-shot hook writes them into the next activated window, and the folder browser hands
// its starting path to a callback through lParam.
HINSTANCE self() { return GetModuleHandleA(nullptr); }

LRESULT item(WindowHandle dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessageA(hwnd(dialog), id, message, wParam, lParam);
}

}  // namespace

// Modal: the call returns when the dialog procedure ends the dialog through endDialog, and it
// yields the result given there. A return of -1 means that the dialog could not be created.
std::intptr_t dialogBoxParam(const std::string& templateName, WindowHandle owner, WindowProc proc,
                             std::intptr_t param) {
  return DialogBoxParamA(self(), templateName.c_str(), hwnd(owner), win32::nativeDialogProc(proc), param);
}

// Modeless: returns at once with the dialog's handle, or null on failure, so the caller's thread
// has to keep dispatching messages for the dialog to work.
WindowHandle createDialogParam(const std::string& templateName, WindowHandle owner, WindowProc proc,
                               std::intptr_t param) {
  return reinterpret_cast<WindowHandle>(
      CreateDialogParamA(self(), templateName.c_str(), hwnd(owner), win32::nativeDialogProc(proc), param));
}

// Meant for dialogs run by dialogBoxParam; a modeless one has to be destroyed instead. The dialog
// closes when control goes back to its modal loop, not inside this call.
bool endDialog(WindowHandle dialog, std::intptr_t result) { return EndDialog(hwnd(dialog), result) != 0; }

// Stores the value that the sender of the current message gets. It takes effect when the dialog
// procedure then returns TRUE, and a nested message may overwrite it, so set it just before
// returning.
void setDialogResult(WindowHandle dialog, std::intptr_t result) {
  SetWindowLongPtrA(hwnd(dialog), DWLP_MSGRESULT, result);
}

bool setDlgItemText(WindowHandle dialog, int id, const std::string& text) {
  return SetDlgItemTextA(hwnd(dialog), id, text.c_str()) != 0;
}

// A missing control and an empty one both give an empty string.
std::string getDlgItemText(WindowHandle dialog, int id) {
  HWND control = GetDlgItem(hwnd(dialog), id);
  int length = control ? GetWindowTextLengthA(control) : 0;
  if (length <= 0) return std::string();
  // One char more than the length, as GetWindowTextA counts the terminator in its limit: a text of
  // 5 needs a buffer of 6 and returns 5.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  int got = GetWindowTextA(control, &text[0], length + 1);
  // The reported length may exceed the real one, so the string is cut to what was copied, which
  // also drops the terminator.
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

bool enableDlgItem(WindowHandle dialog, int id, bool enable) {
  HWND control = GetDlgItem(hwnd(dialog), id);
  if (!control) return false;
  // EnableWindow returns the earlier state, not success, so the result of this function rests on
  // the control lookup alone. The same holds for ShowWindow in showDlgItem.
  EnableWindow(control, enable);
  return true;
}

bool showDlgItem(WindowHandle dialog, int id, bool show) {
  HWND control = GetDlgItem(hwnd(dialog), id);
  if (!control) return false;
  ShowWindow(control, show ? SW_SHOW : SW_HIDE);
  return true;
}

void checkDlgButton(WindowHandle dialog, int id, bool checked) {
  CheckDlgButton(hwnd(dialog), id, checked ? BST_CHECKED : BST_UNCHECKED);
}

// Gives 0 for unchecked, 1 for checked and 2 for the indeterminate state; a missing control also
// reads as 0.
int dlgButtonState(WindowHandle dialog, int id) { return static_cast<int>(item(dialog, id, BM_GETCHECK, 0, 0)); }

// Limits what the user can type; text set by the program may be longer.
void limitDlgItemText(WindowHandle dialog, int id, int limit) { item(dialog, id, EM_LIMITTEXT, limit, 0); }

// Returns the index of the new entry, which in a sorted list need not be the last, or a negative
// value on error.
int listAddString(WindowHandle dialog, int id, const std::string& text) {
  return static_cast<int>(item(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

int listSelectString(WindowHandle dialog, int id, const std::string& prefix) {
  // A start index of -1 searches from the top; the match is on the beginning of an entry and
  // ignores case.
  return static_cast<int>(
      item(dialog, id, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(prefix.c_str())));
}

// An index of -1 clears the selection, and the list then returns LB_ERR although nothing failed.
int listSetCurSel(WindowHandle dialog, int id, int index) {
  return static_cast<int>(item(dialog, id, LB_SETCURSEL, static_cast<WPARAM>(index), 0));
}

int listGetCurSel(WindowHandle dialog, int id) { return static_cast<int>(item(dialog, id, LB_GETCURSEL, 0, 0)); }

// Posted rather than sent, so a worker thread doesn't wait for the window's thread. True means
// queued, not yet drawn.
bool postProgressPosition(WindowHandle bar, int position) {
  return PostMessageA(hwnd(bar), PBM_SETPOS, static_cast<WPARAM>(position), 0) != 0;
}

bool getWindowRect(WindowHandle window, Rect* out) {
  RECT r;
  if (!GetWindowRect(hwnd(window), &r)) return false;
  *out = Rect{r.left, r.top, r.right, r.bottom};
  return true;
}

bool isIconic(WindowHandle window) { return IsIconic(hwnd(window)) != 0; }

// Gives the restored position even while the window is minimised or maximised. For ordinary
// top-level windows it is in workspace coordinates, so don't mix it with the screen coordinates of
// getWindowRect.
bool getNormalRect(WindowHandle window, Rect* out) {
  WINDOWPLACEMENT p = {};
  p.length = sizeof p;
  if (!GetWindowPlacement(hwnd(window), &p)) return false;
  const RECT& r = p.rcNormalPosition;
  *out = Rect{r.left, r.top, r.right, r.bottom};
  return true;
}

bool setNormalRect(WindowHandle window, const Rect& rect) {
  WINDOWPLACEMENT p = {};
  p.length = sizeof p;
  // The current placement is read first so that the show state and the minimised and maximised
  // positions go back unchanged.
  if (!GetWindowPlacement(hwnd(window), &p)) return false;
  p.rcNormalPosition = RECT{rect.left, rect.top, rect.right, rect.bottom};
  return SetWindowPlacement(hwnd(window), &p) != 0;
}

bool moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
  return MoveWindow(hwnd(window), x, y, width, height, repaint) != 0;
}

namespace {
constexpr DWORD kDialogClassAtom = 0x8002;  // the dialog class, "#32770"
}  // namespace

bool dispatchPendingMessages(int limit) {
  bool ending = false;
  MSG message;
  for (int dispatched = 0; limit < 0 || dispatched < limit; ++dispatched) {
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) break;
    if (message.message == WM_DESTROY || message.message == WM_QUIT) ending = true;
    // Keys for a modeless dialog (the progress window) go through its
    // dialog manager, which turns Esc into its IDCANCEL command.
    const HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root && GetClassLongA(root, GCW_ATOM) == kDialogClassAtom && IsDialogMessageA(root, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return ending;
}

// --- Button texts of message boxes -------------------------------------------

namespace {

HHOOK buttonHook = nullptr;
std::string buttonTexts[3];  // Yes, No, Cancel

LRESULT CALLBACK buttonTextHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code != HCBT_ACTIVATE) {
    CallNextHookEx(buttonHook, code, wParam, lParam);
    return 0;
  }
  HWND box = reinterpret_cast<HWND>(wParam);
  // The box is about to be activated and its buttons exist by now. An id that the box lacks is
  // skipped, as SetDlgItemTextA just fails for it.
  SetDlgItemTextA(box, IDYES, buttonTexts[0].c_str());
  SetDlgItemTextA(box, IDNO, buttonTexts[1].c_str());
  SetDlgItemTextA(box, IDCANCEL, buttonTexts[2].c_str());
  // Removed after the first activation, so later windows keep their own texts.
  UnhookWindowsHookEx(buttonHook);
  buttonHook = nullptr;
  return 0;
}

}  // namespace

void setMessageBoxButtonTexts(const std::string& yes, const std::string& no, const std::string& cancel) {
  buttonTexts[0] = yes;
  buttonTexts[1] = no;
  buttonTexts[2] = cancel;
  // Call this right before showing the box, on the same thread, since the first window activated
  // there uses up the hook. A second call before that replaces the texts and keeps the one hook.
  if (buttonHook == nullptr) buttonHook = SetWindowsHookExA(WH_CBT, buttonTextHook, nullptr, GetCurrentThreadId());
}

void setWaitCursor(bool on) { SetCursor(on ? LoadCursorA(nullptr, IDC_WAIT) : nullptr); }

std::string userNativeLanguageName() {
  char name[256] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SNATIVELANGNAME, name, sizeof name) <= 0) return std::string();
  return name;
}

// --- The folder browser ---------------------------------------------------------

namespace {

int CALLBACK browseCallback(HWND window, UINT message, LPARAM, LPARAM initial) {
  if (message == BFFM_INITIALIZED) {
    // The browser's "?" button leads to no help of ours.
    SetWindowLongA(window, GWL_STYLE, GetWindowLongA(window, GWL_STYLE) & ~0x2000L);
    SetWindowLongA(window, GWL_EXSTYLE, GetWindowLongA(window, GWL_EXSTYLE) & ~0x400L);
    // TRUE says that the last argument is a path string and not an item id list.
    SendMessageA(window, BFFM_SETSELECTIONA, TRUE, initial);
  }
  return 0;
}

}  // namespace

bool browseForFolder(WindowHandle owner, bool rootAtDrives, std::uint32_t bifFlags, const std::string& title,
                     std::string& path) {
  // A null root lets the browser start at the desktop.
  LPITEMIDLIST root = nullptr;
  if (rootAtDrives) SHGetSpecialFolderLocation(hwnd(owner), CSIDL_DRIVES, &root);
  std::string initial = path;
  BROWSEINFOA info = {};
  info.hwndOwner = hwnd(owner);
  info.pidlRoot = root;
  info.lpszTitle = title.c_str();
  info.ulFlags = bifFlags;
  info.lpfn = browseCallback;
  // The string outlives the modal call below, so the callback can use the pointer throughout.
  info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
  LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
  bool ok = false;
  IMalloc* allocator = nullptr;
  if (chosen) {
    char buffer[MAX_PATH] = {};
    // Fails for items without a file system path, such as virtual folders; path then keeps its old
    // value, as it does after a cancel.
    ok = SHGetPathFromIDListA(chosen, buffer) != 0;
    if (ok) path = buffer;
  }
  // The shell allocated both id lists, so they are given back through its own allocator.
  if (SHGetMalloc(&allocator) == S_OK && allocator) {
    if (chosen) allocator->Free(chosen);
    if (root) allocator->Free(root);
    allocator->Release();
  }
  return ok;
}

}  // namespace plat
