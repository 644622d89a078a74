// Every native test starts on the standard fake machine, whatever the test
// before it left behind.
#include <gtest/gtest.h>

#include "platform/fake/fake.h"

namespace {

class ResetFakeMachine : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { fake::reset(); }
};

const bool registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ResetFakeMachine);
  return true;
}();

}  // namespace
