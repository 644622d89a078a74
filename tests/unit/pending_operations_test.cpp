// Restart operations and the clean-up of the pending-operations list.
#include <gtest/gtest.h>

#include "actions/pending_operations.h"
#include "platform/fake/fake.h"
#include "platform/registry.h"

namespace {

const char kSessionManager[] = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kValue[] = "PendingFileRenameOperations";

void putPending(const std::vector<std::string>& entries) {
  fake::regPut(kSessionManager, kValue, plat::kRegMultiSz, JoinMultiString(entries));
}

std::vector<std::string> pending() {
  std::uint32_t type = 0;
  std::string data;
  // A missing value and an empty list both come back as an empty vector, so tests that must tell
  // them apart ask the fake registry directly.
  if (!fake::regValue(kSessionManager, kValue, &type, &data)) return {};
  return SplitMultiString(data);
}

TEST(PendingOperations, MultiStringRoundTripKeepsEmptyDestinations) {
  // An empty entry looks like the end of a multi-string, yet here it is a deletion's destination.
  // A split that stopped at the first one would lose every later operation.
  const std::vector<std::string> entries = {"\\??\\C:\\a", "", "\\??\\C:\\b", "!\\??\\C:\\c"};
  EXPECT_EQ(SplitMultiString(JoinMultiString(entries)), entries);
  // The explicit length keeps the NULs in the string: one ends "a", the other ends the list and
  // must not become an entry.
  EXPECT_EQ(SplitMultiString(std::string("a\0\0", 3)), std::vector<std::string>{"a"});
  EXPECT_TRUE(SplitMultiString("").empty());
}

TEST(PendingOperations, PrefixesAreRemoved) {
  EXPECT_EQ(WithoutPendingPrefix("\\??\\C:\\x"), "C:\\x");
  EXPECT_EQ(WithoutPendingPrefix("!\\??\\C:\\x"), "C:\\x");
  EXPECT_EQ(WithoutPendingPrefix("\\\\?\\"), "");
}

TEST(PendingOperations, DropsExactlyTheEntriesOfWrittenFiles) {
  fake::putFile("C:\\Temp\\SGT1.tmp", "parked");
  fake::putFile("C:\\Temp\\other.tmp", "x");
  // Deletions are matched by source and moves by destination, without regard to case. The blank
  // deletion goes although no given name matches it.
  putPending({"\\??\\C:\\App\\Written.dll", "",                  // deletion of a written file
              "\\??\\C:\\Other\\keep.dll", "",                   // deletion of another file
              "\\??\\C:\\Temp\\SGT1.tmp", "!\\??\\C:\\App\\a.exe",  // move over a written file
              "\\??\\C:\\Temp\\other.tmp", "!\\??\\C:\\X\\b.exe",   // move over another file
              "\\??\\", ""});                                    // blank deletion
  std::string log = "before";
  ForgetPendingOperations({"c:\\app\\written.dll", "c:\\app\\a.exe"}, &log);
  const std::vector<std::string> left = {"\\??\\C:\\Other\\keep.dll", "", "\\??\\C:\\Temp\\other.tmp",
                                         "!\\??\\C:\\X\\b.exe"};
  EXPECT_EQ(pending(), left);
  EXPECT_EQ(log,
            "before\r\n"
            "File \"c:\\app\\written.dll\" was removed from the list of pending deletions.\r\n"
            "Ignoring delayed deletion: c:\\other\\keep.dll\r\n"
            "File \"c:\\app\\a.exe\" was removed from the list of pending moves.\r\n"
            "Ignoring delayed move: c:\\x\\b.exe\r\n"
            "File \"\" was removed from the list of pending deletions.\r\n");
  // Once its move is dropped, nothing would fetch the parked source any more, so it is recycled.
  // other.tmp must stay because its move is still pending.
  EXPECT_EQ(fake::recycledPaths(), std::vector<std::string>{"C:\\Temp\\SGT1.tmp"});
  EXPECT_FALSE(fake::exists("C:\\Temp\\SGT1.tmp"));
  EXPECT_TRUE(fake::exists("C:\\Temp\\other.tmp"));
}

TEST(PendingOperations, OddListIsCompletedWithADeletion) {
  // The third entry has no partner. It is completed with an empty destination, so it counts as a
  // deletion of w.dll and is removed as a pair.
  putPending({"\\??\\C:\\keep", "", "\\??\\C:\\App\\w.dll"});
  ForgetPendingOperations({"c:\\app\\w.dll"}, nullptr);
  EXPECT_EQ(pending(), (std::vector<std::string>{"\\??\\C:\\keep", ""}));
}

TEST(PendingOperations, NothingIsWrittenBackWhenNothingWasRemoved) {
  // The length covers 11 characters and three NULs; without it the string would end at the first
  // NUL.
  fake::regPut(kSessionManager, kValue, plat::kRegMultiSz, std::string("\\??\\C:\\keep\0\0\0", 14));
  std::string log;
  ForgetPendingOperations({"c:\\other"}, &log);
  std::uint32_t type = 0;
  std::string data;
  ASSERT_TRUE(fake::regValue(kSessionManager, kValue, &type, &data));
  EXPECT_EQ(data, std::string("\\??\\C:\\keep\0\0\0", 14));  // odd-list completion not stored
  EXPECT_EQ(log, "\r\nIgnoring delayed deletion: c:\\keep\r\n");
}

TEST(PendingOperations, MissingKeyOrValueEndsSilently) {
  std::string log;
  // The first call finds no value, the second no key. Neither may log anything, and the clean-up
  // must not create the key.
  ForgetPendingOperations({"c:\\x"}, &log);
  EXPECT_EQ(log, "");
  fake::regRemoveKey(kSessionManager);
  ForgetPendingOperations({"c:\\x"}, &log);
  EXPECT_EQ(log, "");
  EXPECT_FALSE(fake::regKeyExists(kSessionManager));
}

TEST(RestartOperations, ReplaceAndDeleteGoThroughTheSystemList) {
  fake::putFile("C:\\Temp\\new.tmp", "n");
  fake::putFile("C:\\App\\old.dll", "o");
  // The target is in use, so the replacement can only be queued. gone.dll is not held, yet its
  // deletion is queued too.
  fake::holdOpen("C:\\App\\old.dll", 0);
  EXPECT_TRUE(ReplaceAtRestart("C:\\Temp\\new.tmp", "C:\\App\\old.dll"));
  fake::putFile("C:\\App\\gone.dll", "g");
  EXPECT_TRUE(DeleteAtRestart("C:\\App\\gone.dll"));
  const auto renames = fake::pendingRenames();
  // An assertion that ends the test here, because the lines below index both elements.
  ASSERT_EQ(renames.size(), 2u);
  EXPECT_EQ(renames[0].to, "C:\\App\\old.dll");
  EXPECT_EQ(renames[1].to, "");
  EXPECT_FALSE(ReplaceAtRestart("C:\\Temp\\missing.tmp", "C:\\App\\old.dll"));
  EXPECT_FALSE(ReplaceAtRestart("", "C:\\App\\old.dll"));
}

TEST(RestartOperations, WininitMethodWhenMoveFileExIsMissing) {
  fake::setFunctionMissing("MoveFileExA");
  fake::putFile("C:\\Temp\\new.tmp", "n");
  // Without MoveFileExA, the fallback needs wininit.exe in the Windows folder and refuses until
  // the next line puts it there.
  EXPECT_FALSE(ReplaceAtRestart("C:\\Temp\\new.tmp", "C:\\App\\x.dll"));  // no wininit.exe
  fake::putFile("C:\\Windows\\wininit.exe", "");
  fake::putFile("C:\\Windows\\wininit.ini", "[Rename]\r\nNUL=C:\\OLD\r\n");
  EXPECT_TRUE(ReplaceAtRestart("C:\\Temp\\new.tmp", "C:\\App\\x.dll"));
  const std::string ini = fake::fileContent("C:\\Windows\\wininit.ini");
  // Lines under [Rename] read destination=source, so the new file is looked for after the equals
  // sign; NUL as destination means deletion.
  EXPECT_EQ(ini.find("[Rename]\r\n"), 0u);
  EXPECT_NE(ini.find("=C:\\Temp\\"), std::string::npos) << ini;  // the newest line comes first
  EXPECT_LT(ini.find("x.dll"), ini.find("NUL=C:\\OLD"));
}

}  // namespace
