// Dialog boxes of the fake machine. A dialog is a window of the fake's window
// list with one child per control of its template; its procedure receives
// WM_INITDIALOG and then whatever the test's scripted user does.
#include <algorithm>
#include <map>

#include "platform/fake/fake.h"
#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_gdi.h"
#include "platform/fake/fake_windows.h"
#include "platform/ui.h"
#include "resources/dialog_ids.h"

namespace {

// What the fake remembers of one control. The window list holds only its handle, parent, id and
// class.
struct Control {
  plat::WindowHandle dialog = 0;
  int id = 0;
  std::string text;
  bool enabled = true, visible = true, checked = false;
  // A limit of 0 leaves typed text uncut, and a selection of -1 means that no item is selected.
  int limit = 0, selection = -1, position = 0;
  std::vector<std::string> items;
};

// Also what a window gets when its position is first asked for without having been set: 400 by 300
// at (10, 20).
struct Geometry {
  plat::Rect rect{10, 20, 410, 320};
  plat::Rect normal{10, 20, 410, 320};
  bool iconic = false;
};

struct OpenDialog {
  plat::WindowProc proc = nullptr;
  std::intptr_t messageResult = 0;
  int focus = 0;  // id of the control with the keyboard focus
};

// Everything the fake dialogs remember, in one object so that resetDialogs can replace it whole.
struct DialogState {
  // Used from the front, one for each modal dialog that is still open after WM_INITDIALOG.
  std::vector<fake::DialogScript> scripts;
  // Grows with every dialog made, which can move the records and invalidate pointers to them.
  std::vector<fake::DialogRecord> records;
  std::map<plat::WindowHandle, OpenDialog> open;
  std::map<plat::WindowHandle, Control> controls;  // by control handle
  std::map<plat::WindowHandle, Geometry> geometry;
  std::vector<fake::MoveCall> moves;
  // Each action stands for one waiting message and returns true when that message ends the loop.
  std::vector<std::function<bool()>> queue;
  int pumps = 0;
  std::vector<fake::ButtonTextHook> hooks;
  std::vector<bool> cursors;
  std::string languageName = "English";
  std::vector<fake::BrowseCall> browses;
  std::vector<std::pair<bool, std::string>> browseAnswers;
};

DialogState& ds() {
  static DialogState s;
  return s;
}

// The controls of each template and its Tab stops, in the resource
// script's order (a unit test holds this table to resources/dialogs.rc).
const std::vector<fake::TemplateLayout>& templates() {
  static const std::vector<fake::TemplateLayout> list = {
      {DLG_LANGUAGE,
       {IDC_PICTURE, IDC_PROMPT, IDC_LANGUAGES, IDC_LINE, IDC_NEXT, IDC_CANCEL},
       {IDC_LANGUAGES, IDC_NEXT, IDC_CANCEL}},
      {DLG_GREETING, {IDC_PICTURE, IDC_PROMPT, IDC_NEXT, IDC_CANCEL, IDC_LINE}, {IDC_NEXT, IDC_CANCEL}},
      {DLG_LICENSE,
       {IDC_PICTURE, IDC_PROMPT, IDC_TEXT, IDC_NEXT, IDC_CANCEL, IDC_LINE},
       {IDC_TEXT, IDC_NEXT, IDC_CANCEL}},
      {DLG_LICENSE2, {IDC_PROMPT, IDC_TEXT, IDC_NEXT, IDC_CANCEL, IDC_LINE}, {IDC_TEXT, IDC_NEXT, IDC_CANCEL}},
      {DLG_README,
       {IDC_PICTURE, IDC_NEXT, IDC_CANCEL, IDC_PROMPT, IDC_TEXT, IDC_LINE},
       {IDC_NEXT, IDC_CANCEL, IDC_TEXT}},
      {DLG_README2, {IDC_NEXT, IDC_CANCEL, IDC_PROMPT, IDC_TEXT, IDC_LINE}, {IDC_NEXT, IDC_CANCEL, IDC_TEXT}},
      {DLG_CHOOSEDIR,
       {IDC_PICTURE, IDC_PROMPT, IDC_FOLDER, IDC_BROWSE, IDC_NEXT, IDC_CANCEL, IDC_LINE},
       {IDC_FOLDER, IDC_BROWSE, IDC_NEXT, IDC_CANCEL}},
      {DLG_PASSWORD, {IDC_PROMPT, IDC_PASSWORD, IDC_NEXT, IDC_CANCEL}, {IDC_PASSWORD, IDC_NEXT, IDC_CANCEL}},
      {DLG_PROGRESS, {IDC_PROMPT, IDC_PROGRESS, IDC_STATUS, IDC_CANCEL}, {IDC_CANCEL}},
      {DLG_SUMMARY,
       {IDC_PICTURE, IDC_PROMPT, IDC_RUN, IDC_OPEN, IDC_VIEWLOG, IDC_NEXT, IDC_LINE},
       {IDC_RUN, IDC_OPEN, IDC_VIEWLOG, IDC_NEXT}},
  };
  return list;
}

// Folds only A to Z, independent of the locale; other bytes must match exactly.
bool sameName(const std::string& a, const char* b) {
  std::string x = a, y = b;
  for (char& c : x) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (char& c : y) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return x == y;
}

const fake::TemplateLayout* findTemplate(const std::string& name) {
  for (const fake::TemplateLayout& t : templates())
    if (sameName(name, t.name)) return &t;
  return nullptr;
}

// The pointer is good only until the next dialog is made, so fetch it again after running a
// procedure or script.
fake::DialogRecord* record(plat::WindowHandle dialog) {
  for (fake::DialogRecord& r : ds().records)
    if (r.handle == dialog) return &r;
  return nullptr;
}

// Goes from dialog and id to the child's handle, then to its state. Null for an unknown id. Unlike
// records, map entries do not move when other dialogs are made.
Control* control(plat::WindowHandle dialog, int id) {
  plat::WindowHandle h = plat::getDlgItem(dialog, id);
  auto it = ds().controls.find(h);
  return it == ds().controls.end() ? nullptr : &it->second;
}

plat::WindowHandle makeDialog(const std::string& name, plat::WindowHandle owner, plat::WindowProc proc,
                              bool modal) {
  const fake::TemplateLayout* found = findTemplate(name);
  if (found == nullptr) {
    plat::setLastError(plat::kErrorResourceTypeNotFound);
    return 0;
  }
  fake::FakeWindow window;
  window.className = "#32770";
  plat::WindowHandle dialog = fake::addWindow(window);
  for (int id : found->controls) {
    fake::FakeWindow child;
    child.parent = dialog;
    child.controlId = id;
    child.className = "control";
    plat::WindowHandle h = fake::addWindow(child);
    Control c;
    c.dialog = dialog;
    c.id = id;
    ds().controls[h] = c;
  }
  fake::DialogRecord r;
  r.templateName = found->name;
  r.handle = dialog;
  r.owner = owner;
  r.modal = modal;
  ds().records.push_back(r);
  ds().open[dialog].proc = proc;
  ds().geometry[dialog] = Geometry();
  return dialog;
}

// Packs the id into the low word and the notification code into the high one: id 5 with kEnChange
// (0x300) gives 0x03000005.
std::uintptr_t command(int id, int code) {
  return static_cast<std::uintptr_t>(id & 0xFFFF) | (static_cast<std::uintptr_t>(code & 0xFFFF) << 16);
}

// WM_INITDIALOG as the dialog manager sends it: a procedure that answers
// nonzero gets the focus on the first Tab stop that can take it (shown and
// enabled once the procedure has set the page up).
void initialise(plat::WindowHandle dialog, plat::WindowProc proc, std::intptr_t param) {
  if (proc(dialog, plat::kWmInitDialog, 0, param) == 0) return;
  for (int id : findTemplate(record(dialog)->templateName)->tabStops) {
    if (fake::itemVisible(dialog, id) && fake::itemEnabled(dialog, id)) {
      ds().open[dialog].focus = id;
      return;
    }
  }
}

}  // namespace

namespace fake {

void scriptDialog(DialogScript script) { ds().scripts.push_back(std::move(script)); }
const std::vector<DialogRecord>& dialogs() { return ds().records; }
const DialogRecord* dialogRecord(plat::WindowHandle dialog) { return record(dialog); }

// Answers 0 without calling the procedure when the dialog is unknown or has ended. The second
// look-up needs no such entry to have a procedure, since setDialogResult can create one without
// it.
std::intptr_t sendToDialog(plat::WindowHandle dialog, std::uint32_t message, std::uintptr_t wParam,
                           std::intptr_t lParam) {
  auto it = ds().open.find(dialog);
  if (it == ds().open.end() || it->second.proc == nullptr) return 0;
  DialogRecord* r = record(dialog);
  if (r != nullptr && r->ended) return 0;
  return it->second.proc(dialog, message, wParam, lParam);
}

// Does nothing for a missing or disabled control. Visibility is not checked, so a hidden button
// still sends its click.
void clickButton(plat::WindowHandle dialog, int id) {
  Control* c = control(dialog, id);
  if (c == nullptr || !c->enabled) return;  // a disabled button cannot be pressed
  sendToDialog(dialog, plat::kWmCommand, command(id, plat::kBnClicked),
               static_cast<std::intptr_t>(plat::getDlgItem(dialog, id)));
}

void pressEscape(plat::WindowHandle dialog) {
  sendToDialog(dialog, plat::kWmCommand, command(plat::kIdCancel, plat::kBnClicked),
               static_cast<std::intptr_t>(plat::getDlgItem(dialog, plat::kIdCancel)));
}

void clickCloseBox(plat::WindowHandle dialog) {
  if (sendToDialog(dialog, plat::kWmClose, 0, 0) != 0) return;
  // The default dialog procedure: IDCANCEL, unless a control with that id
  // is there and disabled.
  Control* cancel = control(dialog, plat::kIdCancel);
  if (cancel != nullptr && !cancel->enabled) return;
  pressEscape(dialog);
}

void typeText(plat::WindowHandle dialog, int id, const std::string& text) {
  Control* c = control(dialog, id);
  if (c == nullptr) return;
  // Cuts as an edit box would: with a limit of 4, "abcdef" becomes "abcd". The text is stored
  // before the notification, so the procedure reads the new one.
  c->text = c->limit > 0 && text.size() > static_cast<std::size_t>(c->limit) ? text.substr(0, c->limit) : text;
  sendToDialog(dialog, plat::kWmCommand, command(id, plat::kEnChange),
               static_cast<std::intptr_t>(plat::getDlgItem(dialog, id)));
}

void selectListItem(plat::WindowHandle dialog, int id, int index, bool doubleClick) {
  Control* c = control(dialog, id);
  if (c == nullptr) return;
  // Set before the messages so that listGetCurSel answers with it inside the procedure. The index
  // is not compared with the items; the test has to give a real one.
  c->selection = index;
  const std::intptr_t h = static_cast<std::intptr_t>(plat::getDlgItem(dialog, id));
  sendToDialog(dialog, plat::kWmCommand, command(id, plat::kLbnSelChange), h);
  // A double click arrives after the selection change, as its second message.
  if (doubleClick) sendToDialog(dialog, plat::kWmCommand, command(id, plat::kLbnDblClk), h);
}

// Changes the state silently; a test that wants the procedure to react uses clickButton as well.
void setChecked(plat::WindowHandle dialog, int id, bool checked) {
  if (Control* c = control(dialog, id)) c->checked = checked;
}

bool hasItem(plat::WindowHandle dialog, int id) { return control(dialog, id) != nullptr; }
std::string itemText(plat::WindowHandle dialog, int id) {
  Control* c = control(dialog, id);
  return c ? c->text : std::string();
}
bool itemEnabled(plat::WindowHandle dialog, int id) {
  Control* c = control(dialog, id);
  return c && c->enabled;
}
bool itemVisible(plat::WindowHandle dialog, int id) {
  Control* c = control(dialog, id);
  return c && c->visible;
}
bool itemChecked(plat::WindowHandle dialog, int id) {
  Control* c = control(dialog, id);
  return c && c->checked;
}
int itemLimit(plat::WindowHandle dialog, int id) {
  Control* c = control(dialog, id);
  return c ? c->limit : 0;
}
std::vector<std::string> listItems(plat::WindowHandle dialog, int id) {
  Control* c = control(dialog, id);
  return c ? c->items : std::vector<std::string>();
}

// Titles are not stored here but found in the recorded setWindowText calls. The last one for the
// window wins, and a window without any gives an empty string.
std::string windowTitle(plat::WindowHandle window) {
  std::string title;
  for (const GdiCall& call : gdiCalls("setWindowText"))
    if (!call.args.empty() && static_cast<plat::WindowHandle>(call.args[0]) == window) title = call.text;
  return title;
}

std::intptr_t dialogResultValue(plat::WindowHandle dialog) { return ds().open[dialog].messageResult; }
int focusedItem(plat::WindowHandle dialog) { return ds().open[dialog].focus; }
const TemplateLayout* templateLayout(const std::string& name) { return findTemplate(name); }

// Sets both rectangles, as for a window that is not minimised.
void setWindowRect(plat::WindowHandle window, const plat::Rect& rect) {
  ds().geometry[window].rect = rect;
  ds().geometry[window].normal = rect;
}
plat::Rect windowRect(plat::WindowHandle window) { return ds().geometry[window].rect; }
// Leaves `rect` alone, so the current and the restored position can differ.
void setIconic(plat::WindowHandle window, bool iconic, const plat::Rect& normal) {
  ds().geometry[window].iconic = iconic;
  ds().geometry[window].normal = normal;
}
plat::Rect normalRect(plat::WindowHandle window) { return ds().geometry[window].normal; }
const std::vector<MoveCall>& moveCalls() { return ds().moves; }

void queueMessage(std::function<bool()> action) { ds().queue.push_back(std::move(action)); }
int pumpCount() { return ds().pumps; }
std::size_t queuedMessageCount() { return ds().queue.size(); }

const std::vector<ButtonTextHook>& buttonTextHooks() { return ds().hooks; }
const std::vector<bool>& waitCursorCalls() { return ds().cursors; }
void setUserNativeLanguageName(const std::string& name) { ds().languageName = name; }

void scriptBrowse(bool chosen, const std::string& path) { ds().browseAnswers.push_back({chosen, path}); }
const std::vector<BrowseCall>& browseCalls() { return ds().browses; }

// Also drops records and scripts, so pointers from dialogRecord end here. The windows themselves
// belong to the fake window list and are not removed.
void resetDialogs() { ds() = DialogState(); }

}  // namespace fake

namespace plat {

std::intptr_t dialogBoxParam(const std::string& templateName, WindowHandle owner, WindowProc proc,
                             std::intptr_t param) {
  WindowHandle dialog = makeDialog(templateName, owner, proc, true);
  if (dialog == 0) return -1;
  initialise(dialog, proc, param);
  if (!record(dialog)->ended && !ds().scripts.empty()) {
    fake::DialogScript script = std::move(ds().scripts.front());
    ds().scripts.erase(ds().scripts.begin());
    script(dialog);
  }
  fake::DialogRecord* r = record(dialog);
  if (!r->ended) {
    r->ended = true;
    r->result = -1;
  }
  return r->result;
}

WindowHandle createDialogParam(const std::string& templateName, WindowHandle owner, WindowProc proc,
                               std::intptr_t param) {
  WindowHandle dialog = makeDialog(templateName, owner, proc, false);
  if (dialog != 0) initialise(dialog, proc, param);
  return dialog;
}

bool endDialog(WindowHandle dialog, std::intptr_t result) {
  fake::DialogRecord* r = record(dialog);
  // Only the first call counts; a later one fails and cannot change the result.
  if (r == nullptr || r->ended) return false;
  r->ended = true;
  r->result = result;
  return true;
}

void setDialogResult(WindowHandle dialog, std::intptr_t result) { ds().open[dialog].messageResult = result; }

bool setDlgItemText(WindowHandle dialog, int id, const std::string& text) {
  Control* c = control(dialog, id);
  if (c == nullptr) return false;
  // Stored whole and without a notification, whereas typeText applies the limit and sends
  // kEnChange.
  c->text = text;
  return true;
}

std::string getDlgItemText(WindowHandle dialog, int id) { return fake::itemText(dialog, id); }

bool enableDlgItem(WindowHandle dialog, int id, bool enable) {
  Control* c = control(dialog, id);
  if (c) c->enabled = enable;
  return c != nullptr;
}

bool showDlgItem(WindowHandle dialog, int id, bool show) {
  Control* c = control(dialog, id);
  if (c) c->visible = show;
  return c != nullptr;
}

void checkDlgButton(WindowHandle dialog, int id, bool checked) { fake::setChecked(dialog, id, checked); }
int dlgButtonState(WindowHandle dialog, int id) { return fake::itemChecked(dialog, id) ? 1 : 0; }

void limitDlgItemText(WindowHandle dialog, int id, int limit) {
  if (Control* c = control(dialog, id)) c->limit = limit;
}

// Items keep the order in which they were added; the result is the new item's index.
int listAddString(WindowHandle dialog, int id, const std::string& text) {
  Control* c = control(dialog, id);
  if (c == nullptr) return -1;
  c->items.push_back(text);
  return static_cast<int>(c->items.size()) - 1;
}

// Selects the first item that begins with `prefix`, ignoring ASCII case: "eng" finds "English". An
// empty prefix takes the first item, and without a match the old selection stays.
int listSelectString(WindowHandle dialog, int id, const std::string& prefix) {
  Control* c = control(dialog, id);
  if (c == nullptr) return -1;
  for (std::size_t i = 0; i < c->items.size(); ++i) {
    const std::string& item = c->items[i];
    if (item.size() >= prefix.size() && sameName(item.substr(0, prefix.size()), prefix.c_str())) {
      c->selection = static_cast<int>(i);
      return c->selection;
    }
  }
  return -1;
}

int listSetCurSel(WindowHandle dialog, int id, int index) {
  Control* c = control(dialog, id);
  if (c == nullptr) return -1;
  // Index -1 clears the selection and returns -1 too, so the result alone does not tell clearing
  // from a bad index.
  if (index < 0 || static_cast<std::size_t>(index) >= c->items.size()) {
    c->selection = -1;
    return -1;
  }
  c->selection = index;
  return index;
}

int listGetCurSel(WindowHandle dialog, int id) {
  Control* c = control(dialog, id);
  return c ? c->selection : -1;
}

bool postProgressPosition(WindowHandle bar, int position) {
  // `bar` is the control's own handle, which is the key of this map.
  auto it = ds().controls.find(bar);
  if (it == ds().controls.end()) return false;
  it->second.position = position;
  return true;
}

bool getWindowRect(WindowHandle window, Rect* out) {
  *out = ds().geometry[window].rect;
  return true;
}
bool isIconic(WindowHandle window) { return ds().geometry[window].iconic; }
bool getNormalRect(WindowHandle window, Rect* out) {
  *out = ds().geometry[window].normal;
  return true;
}
bool setNormalRect(WindowHandle window, const Rect& rect) {
  // Only the restored position changes. The move is recorded as a size: left 10 and right 410 give
  // width 400.
  ds().geometry[window].normal = rect;
  ds().moves.push_back({window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, true});
  return true;
}
bool moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
  // Turns the size back into edges, x 10 and width 400 giving right 410, and leaves the restored
  // position as it was.
  ds().geometry[window].rect = Rect{x, y, x + width, y + height};
  ds().moves.push_back({window, x, y, width, height, repaint});
  return true;
}

// Delivers what was waiting when the call began; messages queued by the actions wait for the next
// call. A limit of 0 delivers nothing but still counts as a pump.
bool dispatchPendingMessages(int limit) {
  ++ds().pumps;
  std::vector<std::function<bool()>> pending;
  // Emptying the queue first lets an action add to it without disturbing the list being walked.
  pending.swap(ds().queue);
  // What lies beyond the limit stays queued, ahead of anything the
  // delivered messages queue themselves.
  if (limit >= 0 && pending.size() > static_cast<std::size_t>(limit)) {
    // With five waiting and a limit of 2, three go back before the first action runs.
    ds().queue.assign(pending.begin() + limit, pending.end());
    pending.resize(static_cast<std::size_t>(limit));
  }
  bool ending = false;
  // Every action in the batch runs, even after one has reported the end.
  for (auto& action : pending)
    if (action()) ending = true;
  return ending;
}

void setMessageBoxButtonTexts(const std::string& yes, const std::string& no, const std::string& cancel) {
  // The number of message boxes shown so far is kept with the texts, which tells a test which box
  // comes next.
  ds().hooks.push_back({yes, no, cancel, fake::messageBoxes().size()});
}

void setWaitCursor(bool on) { ds().cursors.push_back(on); }

std::string userNativeLanguageName() { return ds().languageName; }

bool browseForFolder(WindowHandle owner, bool rootAtDrives, std::uint32_t bifFlags, const std::string& title,
                     std::string& path) {
  // Recorded first, so the entry holds the starting path and not the chosen one.
  ds().browses.push_back({owner, rootAtDrives, bifFlags, title, path});
  // With no answer scripted, the user cancels.
  if (ds().browseAnswers.empty()) return false;
  std::pair<bool, std::string> answer = ds().browseAnswers.front();
  ds().browseAnswers.erase(ds().browseAnswers.begin());
  // A scripted refusal is used up as well, but leaves the caller's path unchanged.
  if (answer.first) path = answer.second;
  return answer.first;
}

}  // namespace plat
