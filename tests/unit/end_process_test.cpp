// The single exit path.
#include "run/end_process.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake.h"

namespace {

// Checks that endProcess runs the callbacks in endProcessHooks in a fixed order and then ends with
// code 1, which the fake reports by throwing fake::ProcessExit. The recording hooks each append a
// word to the shared trail, so its text shows which ran and when. SetUp empties the trail and
// saves the hooks, and TearDown puts them back for later tests.
std::string trail;

void recordProgress() { trail += "progress "; }
void recordBackground() { trail += "background "; }
void recordMessages() { trail += "messages "; }
// Enters endProcess from inside a hook; the nested call ends the process itself, so the background
// hook never gets its turn.
void endAgain() {
  trail += "again ";
  endProcess();
}

class EndProcess : public testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    trail.clear();
    saved = endProcessHooks;
  }
  void TearDown() override { endProcessHooks = saved; }
  // The exit code, or -1 when endProcess returned (it must not).
  int run() {
    try {
      endProcess();
    } catch (const fake::ProcessExit& exit) {
      return static_cast<int>(exit.code);
    }
    return -1;
  }
  EndProcessHooks saved;
};

TEST_F(EndProcess, ExitsWithCodeOneWithoutWindows) {
  endProcessHooks = EndProcessHooks();
  EXPECT_EQ(run(), 1);
}

TEST_F(EndProcess, ClosesWindowsInOrderThenExitsWithCodeOne) {
  endProcessHooks.destroyProgressWindow = recordProgress;
  endProcessHooks.closeBackgroundWindow = recordBackground;
  endProcessHooks.dispatchMessages = recordMessages;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(trail, "progress background messages ");
}

TEST_F(EndProcess, AFailureWhileEndingDoesNotRunTheHooksAgain) {
  endProcessHooks = EndProcessHooks();
  endProcessHooks.destroyProgressWindow = endAgain;
  endProcessHooks.closeBackgroundWindow = recordBackground;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(trail, "again ");
  // The next run (in a test, the process goes on) runs them again.
  trail.clear();
  endProcessHooks.destroyProgressWindow = recordProgress;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(trail, "progress background ");
}

}  // namespace
