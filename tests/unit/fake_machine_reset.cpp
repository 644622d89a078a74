// Every native test starts on the standard fake machine, whatever the test
// before it left behind, and with nothing kept from an earlier machine.
#include <gtest/gtest.h>

#include "actions/protected_folders.h"
#include "run/end_process.h"
#include "platform/fake/fake.h"

namespace {

class ResetFakeMachine : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    fake::reset();
    ForgetProtectedFolders();
    noteRunOutcome(RunOutcome::Failed);
    useStandardExitCodes(false);
  }
};

const bool registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ResetFakeMachine);
  return true;
}();

}  // namespace
