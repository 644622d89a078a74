// Message boxes of the fake machine: recorded and answered from a queue.
#include "platform/fake/state.h"
#include "platform/ui.h"

namespace fake {

using namespace detail;

void answerMessageBoxes(const std::vector<int>& answers) {
  state().answers.insert(state().answers.end(), answers.begin(), answers.end());
}
const std::vector<MessageBoxCall>& messageBoxes() { return state().messageBoxes; }

}  // namespace fake

namespace plat {

using namespace fake::detail;

namespace {

// The first button of each MB_ button set.
int firstButton(std::uint32_t style) {
  static const int kFirst[] = {kIdOk, kIdOk, 3 /*IDABORT*/, kIdYes, kIdYes, 4 /*IDRETRY*/, kIdCancel};
  std::uint32_t set = style & 0xF;
  return set < sizeof kFirst / sizeof kFirst[0] ? kFirst[set] : kIdOk;
}

}  // namespace

int messageBox(WindowHandle owner, const std::string& text, const std::string& caption, std::uint32_t style) {
  auto& queue = state().answers;
  int answer;
  if (!queue.empty()) {
    answer = queue.front();
    queue.erase(queue.begin());
  } else {
    answer = state().machine.defaultAnswer ? state().machine.defaultAnswer : firstButton(style);
  }
  state().messageBoxes.push_back(fake::MessageBoxCall{text, caption, style, answer});
  return answer;
}

}  // namespace plat
