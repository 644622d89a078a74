// Test tool: starts a program with an exact Windows command line and, while
// it runs, answers its dialog boxes.
//
// Wine rebuilds a Windows command line from the Unix argument vector, so a
// test cannot pass odd quoting through argv. This tool takes everything from
// the environment instead:
//   VORLUNE_LAUNCH_CMDLINE  the command line, byte for byte (required)
//   VORLUNE_LAUNCH_APP      application name for CreateProcessA (optional)
//   VORLUNE_LAUNCH_DIR      working folder of the child (optional)
//   VORLUNE_BOX_LOG         file that receives one JSON line per dialog seen
//   VORLUNE_BOX_ANSWERS     buttons to press, one per dialog in the order they
//                           appear: ok, cancel, abort, retry, ignore, yes, no,
//                           or a control id; comma separated
//   VORLUNE_CANCEL_PROGRESS the progress window's Cancel button is pressed
//                           (once) when one of its texts contains this text
// The progress window (a dialog with a progress bar) is otherwise left alone. A dialog
// without a listed answer gets OK, else Cancel, else No, so a run
// never waits on a box nobody reads. The exit code is the child's; the tool's
// own failures exit with 250 and a line on stderr. The full 32-bit code is
// printed as "launcher: exit code N" because Wine passes only 8 bits on.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace {

const int kLauncherFailure = 250;

struct NamedButton {
  const char* name;
  int id;
};
const NamedButton kButtons[] = {
    {"ok", plat::kIdOk},         {"cancel", plat::kIdCancel}, {"abort", plat::kIdAbort}, {"retry", plat::kIdRetry},
    {"ignore", plat::kIdIgnore}, {"yes", plat::kIdYes},       {"no", plat::kIdNo},
};

std::string env(const char* name) {
  std::string value;
  if (!plat::getEnvironmentVariable(name, &value)) value.clear();
  return value;
}

int buttonId(const std::string& word) {
  for (const NamedButton& b : kButtons)
    if (word == b.name) return b.id;
  return std::atoi(word.c_str());
}

std::vector<int> parseAnswers(const std::string& list) {
  std::vector<int> ids;
  size_t start = 0;
  while (start < list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string word = list.substr(start, comma - start);
    if (!word.empty()) ids.push_back(buttonId(word));
    start = comma + 1;
  }
  return ids;
}

void appendJsonString(std::string* out, const std::string& text) {
  out->push_back('"');
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out->append(escape);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
  out->push_back('"');
}

struct Control {
  plat::WindowHandle handle;
  int id;
  std::string text;
};

struct BoxSeen {
  std::string caption;
  std::vector<std::string> texts;  // static controls with text, in order
  std::vector<Control> buttons;
};

BoxSeen readBox(plat::WindowHandle dialog) {
  BoxSeen box;
  box.caption = plat::getWindowText(dialog);
  for (plat::WindowHandle child : plat::enumChildWindows(dialog)) {
    std::string cls = plat::getClassName(child);
    std::string text = plat::getWindowText(child);
    if (cls == "Static" || cls == "STATIC" || cls == "Edit" || cls == "EDIT") {
      if (!text.empty()) box.texts.push_back(text);
    } else if (cls == "Button" || cls == "BUTTON") {
      if (plat::isWindowVisible(child)) box.buttons.push_back({child, plat::getDlgCtrlId(child), text});
    }
  }
  return box;
}

const Control* findButton(const BoxSeen& box, int id) {
  for (const Control& b : box.buttons)
    if (b.id == id) return &b;
  return nullptr;
}

// The configured answer when the box has it, otherwise the safest button.
const Control* chooseButton(const BoxSeen& box, int wanted) {
  if (wanted != 0)
    if (const Control* b = findButton(box, wanted)) return b;
  for (int fallback : {plat::kIdOk, plat::kIdCancel, plat::kIdNo})
    if (const Control* b = findButton(box, fallback)) return b;
  return box.buttons.empty() ? nullptr : &box.buttons.front();
}

void writeRecord(const std::string& logPath, std::uint32_t processId, const BoxSeen& box, int wanted,
                 const Control* pressed) {
  std::string line = "{\"pid\": " + std::to_string(processId) + ", \"caption\": ";
  appendJsonString(&line, box.caption);
  line += ", \"text\": ";
  std::string joined;
  for (size_t i = 0; i < box.texts.size(); ++i) joined += (i ? "\n" : "") + box.texts[i];
  appendJsonString(&line, joined);
  line += ", \"buttons\": [";
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    line += i ? ", " : "";
    line += "{\"id\": " + std::to_string(box.buttons[i].id) + ", \"text\": ";
    appendJsonString(&line, box.buttons[i].text);
    line += "}";
  }
  line += "], \"wanted\": " + std::to_string(wanted);
  line += ", \"pressed\": " + std::to_string(pressed ? pressed->id : 0) + "}\n";

  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  if (logPath.empty()) return;
  plat::Handle f = plat::createFile(logPath, plat::kGenericWrite, plat::kShareRead, plat::kOpenAlways, plat::kAttrNormal);
  if (f == plat::kInvalidHandle) return;
  plat::setFilePointer(f, 0, plat::kFileEnd, nullptr);
  std::uint32_t done = 0;
  plat::writeFile(f, line.data(), static_cast<std::uint32_t>(line.size()), &done);
  plat::closeHandle(f);
}

// The modeless progress window is a dialog too, but it asks nothing: its
// Cancel button would start a cancel question of its own.
bool isProgressWindow(plat::WindowHandle dialog) {
  for (plat::WindowHandle child : plat::enumChildWindows(dialog))
    if (plat::getClassName(child) == "msctls_progress32") return true;
  return false;
}

// The progress window's own Cancel button, pressed as a click would: the
// window acts only on a command that names the button.
constexpr int kProgressCancelId = 1003;

class BoxWatcher {
 public:
  BoxWatcher(std::string logPath, std::vector<int> answers, std::string cancelOn)
      : logPath_(std::move(logPath)), answers_(std::move(answers)), cancelOn_(std::move(cancelOn)) {}

  // One look at the desktop: every visible dialog of another process that
  // has been seen on two looks in a row is read, logged and answered. The
  // second look gives the owner time to fill in its texts.
  void poll() {
    std::uint32_t self = plat::getCurrentProcessId();
    std::vector<plat::WindowHandle> seenNow;
    for (plat::WindowHandle w : plat::enumWindows()) {
      if (plat::getClassName(w) != "#32770" || !plat::isWindowVisible(w)) continue;
      std::uint32_t owner = 0;
      plat::getWindowThreadProcessId(w, &owner);
      if (owner == self) continue;
      if (isProgressWindow(w)) {
        cancelProgress(w);
        continue;
      }
      seenNow.push_back(w);
      if (contains(answered_, w) || !contains(seenBefore_, w)) continue;
      answer(w, owner);
    }
    seenBefore_ = seenNow;
    // Forget answered boxes that are gone, so a new box that reuses a
    // handle is still answered.
    std::vector<plat::WindowHandle> still;
    for (plat::WindowHandle w : answered_)
      if (contains(seenNow, w)) still.push_back(w);
    answered_ = still;
  }

 private:
  static bool contains(const std::vector<plat::WindowHandle>& list, plat::WindowHandle w) {
    for (plat::WindowHandle x : list)
      if (x == w) return true;
    return false;
  }

  void answer(plat::WindowHandle dialog, std::uint32_t owner) {
    BoxSeen box = readBox(dialog);
    int wanted = next_ < answers_.size() ? answers_[next_] : 0;
    ++next_;
    const Control* pressed = chooseButton(box, wanted);
    writeRecord(logPath_, owner, box, wanted, pressed);
    if (pressed)
      plat::postMessage(dialog, plat::kWmCommand, static_cast<std::uintptr_t>(pressed->id) & 0xFFFF,
                        static_cast<std::intptr_t>(pressed->handle));
    else
      plat::postMessage(dialog, plat::kWmClose, 0, 0);
    answered_.push_back(dialog);
  }

  void cancelProgress(plat::WindowHandle window) {
    if (cancelOn_.empty() || cancelled_) return;
    BoxSeen box = readBox(window);
    bool shows = false;
    for (const std::string& text : box.texts) shows = shows || text.find(cancelOn_) != std::string::npos;
    const Control* button = findButton(box, kProgressCancelId);
    if (!shows || !button) return;
    std::printf("launcher: pressing Cancel of the progress window\n");
    std::fflush(stdout);
    plat::postMessage(window, plat::kWmCommand, kProgressCancelId, static_cast<std::intptr_t>(button->handle));
    cancelled_ = true;
  }

  std::string logPath_;
  std::vector<int> answers_;
  std::string cancelOn_;
  bool cancelled_ = false;
  size_t next_ = 0;
  std::vector<plat::WindowHandle> seenBefore_;
  std::vector<plat::WindowHandle> answered_;
};

}  // namespace

int main() {
  std::string commandLine = env("VORLUNE_LAUNCH_CMDLINE");
  if (commandLine.empty()) {
    std::fputs("launcher: VORLUNE_LAUNCH_CMDLINE is not set\n", stderr);
    return kLauncherFailure;
  }
  plat::ProcessInfo child;
  if (!plat::createProcess(env("VORLUNE_LAUNCH_APP"), commandLine, env("VORLUNE_LAUNCH_DIR"), -1, 0, &child)) {
    std::fprintf(stderr, "launcher: CreateProcess failed, error %u\n", static_cast<unsigned>(plat::getLastError()));
    return kLauncherFailure;
  }
  std::printf("launcher: started process %u\n", static_cast<unsigned>(child.processId));
  std::fflush(stdout);

  BoxWatcher watcher(env("VORLUNE_BOX_LOG"), parseAnswers(env("VORLUNE_BOX_ANSWERS")), env("VORLUNE_CANCEL_PROGRESS"));
  while (plat::waitForSingleObject(child.process, 50) == plat::kWaitTimeout) watcher.poll();

  std::uint32_t code = 0;
  if (!plat::getExitCodeProcess(child.process, &code)) {
    std::fprintf(stderr, "launcher: GetExitCodeProcess failed, error %u\n", static_cast<unsigned>(plat::getLastError()));
    return kLauncherFailure;
  }
  std::printf("launcher: exit code %u\n", static_cast<unsigned>(code));
  std::fflush(stdout);
  plat::closeHandle(child.thread);
  plat::closeHandle(child.process);
  return static_cast<int>(code);
}
