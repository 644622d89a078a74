// Font resources of the fake machine: recorded in systemCalls().
#include "platform/fake/state.h"
#include "platform/ui.h"

namespace plat {

using namespace fake::detail;

int addFontResource(const std::string& file) {
  state().systemCalls.push_back("addFontResource " + file);
  if (injected("addFontResource", file)) return 0;
  return 1;
}

bool removeFontResource(const std::string& file) {
  state().systemCalls.push_back("removeFontResource " + file);
  return !injected("removeFontResource", file);
}

}  // namespace plat
