// Every native test starts on the standard fake machine, whatever the test
// before it left behind, and with nothing kept from an earlier machine.
#include <gtest/gtest.h>

#include "actions/install_file.h"
#include "actions/protected_folders.h"
#include "run/end_process.h"
#include "platform/fake/fake.h"
#include "ui/background_text.h"

namespace {

class ResetFakeMachine : public testing::EmptyTestEventListener {
  // The steps the owners of the install services set at start-up, taken
  // once every static initialiser has run and before any test can change
  // them.
  void OnTestProgramStart(const testing::UnitTest&) override { ownersServices_ = installFileServices; }

  void OnTestStart(const testing::TestInfo&) override {
    fake::reset();
    ForgetProtectedFolders();
    ForgetFontAnswers();
    installFileServices = ownersServices_;
    noteRunOutcome(RunOutcome::Failed);
    useStandardExitCodes(false);
  }

  InstallFileServices ownersServices_;
};

const bool registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ResetFakeMachine);
  return true;
}();

}  // namespace
