// GoogleTest customisation for the mingw cross build. mingw's win32-thread
// runtime has no std::mutex / std::condition_variable, which GoogleTest's
// Notification uses; this one waits on an atomic flag instead. It only
// serves GoogleTest's thread start-up, never a test of ours.
#pragma once

#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() : notified_(false) {}
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_.store(true); }
  void WaitForNotification() {
    while (!notified_.load()) {
    }
  }

 private:
  std::atomic<bool> notified_;
};

}  // namespace internal
}  // namespace testing
