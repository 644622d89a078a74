// Error boxes, fatal errors, the corrupt report and exhausted memory, as the
// user would see them on the fake platform.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/settings.h"
#include "platform/fake/fake.h"
#include "platform/fake/fake_crash.h"
#include "platform/ui.h"
#include "report/errors.h"
#include "report/ui_hooks.h"
#include "run/set_options.h"
#include "sg_core/byte_buffer.h"
#include "tests/unit/fake_process.h"

namespace {

// These three releasers cover what a handler can meet: one that reports freed memory, one that
// reports nothing freed, and one that throws. They are plain functions, so the same address that
// was registered can be passed to unregisterMemoryReleaser.
bool freedMemory() { return true; }
bool freedNothing() { return false; }
bool releaserFails() { throw std::runtime_error("releaser"); }

class ReportErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    fake::resetCrash();
    settings = Settings();
    commandLineOptions = CommandLineOptions();
    reportLanguageString = nullptr;
    reportOwnerWindow = nullptr;
  }
  // Releasers are registered for the whole process, not per fixture, so all three are taken out
  // after each test, including those the test never registered. The language hook is cleared too.
  // The internal fault hook is not cleared here, so a test that sets it must reset it itself.
  void TearDown() override {
    reportLanguageString = nullptr;
    for (MemoryReleaser r : {freedMemory, freedNothing, releaserFails}) unregisterMemoryReleaser(r);
  }

  // Checks that exactly one box was recorded and returns the newest. A wrong count fails the test
  // but does not stop it, and back() needs an element, so call this only where a box must have
  // been shown.
  static const fake::MessageBoxCall& onlyBox() {
    EXPECT_EQ(fake::messageBoxes().size(), 1u);
    return fake::messageBoxes().back();
  }
};

using fake_process::exitCodeOf;

// Shared by the fatal and the corrupt report. An ordinary error box has only the first two flags,
// so comparing the whole style tells the two kinds apart.
constexpr std::uint32_t kFatalStyle = plat::kMbOk | plat::kMbIconError | plat::kMbTopmost | plat::kMbTaskModal;

TEST_F(ReportErrors, ErrorBoxShowsNothingForBlankText) {
  // Blank means nothing but spaces, tabs and line breaks, not just the empty string. Both entry
  // points must apply the rule, the formatting one to its finished text.
  for (const char* blank : {"", " ", "\r\n", " \t \r\n "}) {
    errorBox(blank);
    errorBoxf("%s", blank);
  }
  EXPECT_TRUE(fake::messageBoxes().empty());
}

TEST_F(ReportErrors, ErrorBoxCaptionIsLanguageStringOrError) {
  errorBox("Cannot go on.");
  EXPECT_EQ(onlyBox().text, "Cannot go on.");
  EXPECT_EQ(onlyBox().caption, "Error");
  EXPECT_EQ(onlyBox().style, plat::kMbOk | plat::kMbIconError);

  // String 21 is the caption of an error box. With no language hook set, as in the first half of
  // the test, the caption falls back to the built-in word.
  reportLanguageString = [](int n) { return n == 21 ? std::string("Fehler") : std::string(); };
  errorBox("Abbruch.");
  // The first box is still recorded, so there are two by now and onlyBox() would fail. The newest
  // one is looked at directly.
  EXPECT_EQ(fake::messageBoxes().back().caption, "Fehler");
}

TEST_F(ReportErrors, ErrorBoxfIsSilentInAutomaticModeUnlessAsked) {
  struct Case {
    bool automatic;
    bool errorsInAutomatic;
    bool shown;
  } cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
  // The four rows are the full truth table: a box is held back only when the run is automatic and
  // errors in automatic mode were not asked for. Each round resets the fake first, so the count
  // belongs to that row alone.
  for (const Case& c : cases) {
    fake::reset();
    automaticMode = c.automatic;
    settings.ProductFlags.setWord2(kWord2ErrorsInAutomaticMode, c.errorsInAutomatic);
    errorBoxf("The uninstall information for %s is corrupt.", "Demo");
    ASSERT_EQ(fake::messageBoxes().size(), c.shown ? 1u : 0u) << c.automatic << c.errorsInAutomatic;
    if (c.shown) {
      EXPECT_EQ(fake::messageBoxes()[0].text, "The uninstall information for Demo is corrupt.");
    }
  }
}

TEST_F(ReportErrors, ErrorBoxfKeepsLongTexts) {
  // The length lies well above the 4095 characters at which fatalf cuts its text, so this shows
  // that errorBoxf does not share that limit.
  std::string longText(6000, 'x');
  errorBoxf("%s", longText.c_str());
  EXPECT_EQ(onlyBox().text, longText);
}

TEST_F(ReportErrors, FatalShowsTopmostBoxAndEndsWithCodeOne) {
  // exitCodeOf runs the callable, catches the end of the process and returns its exit code, so the
  // test can go on and look at the box that was shown before the end.
  EXPECT_EQ(exitCodeOf([] { fatal("Failed to create the installer's window."); }), 1u);
  EXPECT_EQ(onlyBox().text, "Failed to create the installer's window.");
  EXPECT_EQ(onlyBox().caption, "FATAL ERROR - Vorlune Setup");
  EXPECT_EQ(onlyBox().style, kFatalStyle);
  EXPECT_EQ(fake::crashMachine().arrowCursorCalls, 1);
}

TEST_F(ReportErrors, SecondFatalWhileFirstIsShownEndsAtOnce) {
  // The cursor callback runs inside the first fatal, before its box is up, which makes it the
  // place to start a second one. It clears itself first; otherwise the later fatal in this test
  // would run it again and end without a box.
  fake::crashMachine().onArrowCursor = [] {
    fake::crashMachine().onArrowCursor = nullptr;
    fatal("second");
  };
  EXPECT_EQ(exitCodeOf([] { fatal("first"); }), 1u);
  // The second call ends the process with code 1 before the first has shown its box, so neither
  // text reaches the user.
  EXPECT_TRUE(fake::messageBoxes().empty());
  // Once the first report is over, the next one is shown again.
  EXPECT_EQ(exitCodeOf([] { fatal("later"); }), 1u);
  EXPECT_EQ(onlyBox().text, "later");
}

TEST_F(ReportErrors, FatalfCutsAt4095Characters) {
  std::string longText(5000, 'a');
  exitCodeOf([&] { fatalf("%s", longText.c_str()); });
  EXPECT_EQ(onlyBox().text, std::string(4095, 'a'));
}

// The index cases pass a type name, an index and an element count, and the text gives the highest
// valid index, count minus one: a count of 7 gives 6, and an empty vector gives -1.
TEST_F(ReportErrors, FatalTexts) {
  struct Case {
    void (*raise)();
    const char* text;
  } cases[] = {
      {[] { internalError("sg_string", 812); }, "Internal Fatal Error\r\nModule: sg_string\r\nLine: 812"},
      {[] { indexFault("FileRecord", 7, 7); }, "Vector<FileRecord>[7]\r\nmax_index = 6"},
      {[] { indexFault("int", -1, 0); }, "Vector<int>[-1]\r\nmax_index = -1"},
      {[] { fatalf("Error code 1: The installer could not open itself.\r\nFilename: %s\r\nError #%d: %s",
                   "C:\\x.exe", 5, "Access is denied."); },
       "Error code 1: The installer could not open itself.\r\nFilename: C:\\x.exe\r\nError #5: Access is denied."},
  };
  for (const Case& c : cases) {
    fake::reset();
    EXPECT_EQ(exitCodeOf(c.raise), 1u);
    EXPECT_EQ(onlyBox().text, c.text);
    EXPECT_EQ(onlyBox().caption, "FATAL ERROR - Vorlune Setup");
  }
}

std::vector<std::string> hookTexts;
void recordingFaultHook(const std::string& text) { hookTexts.push_back(text); }

TEST_F(ReportErrors, InternalFaultsReachTheInstallationHookFirst) {
  // The two program faults, internalError and indexFault, go to the hook, while a plain fatal and
  // the corrupt report bypass it. The hook has to receive the very text that the box shows.
  struct Case {
    void (*raise)();
    bool hooked;
  } cases[] = {
      {[] { internalError("sg_string", 812); }, true},
      {[] { indexFault("FileRecord", 7, 7); }, true},
      {[] { fatal("Failed to create the installer's window."); }, false},
      {[] { reportCorrupt(61); }, false},
  };
  for (const Case& c : cases) {
    fake::reset();
    hookTexts.clear();
    setInternalFaultHook(recordingFaultHook);
    EXPECT_EQ(exitCodeOf(c.raise), 1u);
    // Cleared before the ASSERT below, which leaves the test at once when it fails and would
    // otherwise leave the hook set for later tests.
    setInternalFaultHook(nullptr);
    ASSERT_EQ(hookTexts.size(), c.hooked ? 1u : 0u) << onlyBox().text;
    if (c.hooked) {
      EXPECT_EQ(hookTexts[0], onlyBox().text);
    }
  }
}

TEST_F(ReportErrors, AFaultInsideTheHookGoesStraightToTheBox) {
  // Static so that the lambda without captures can count in it. It is set to zero separately
  // because a static keeps its value when the test is repeated in the same process.
  static int hookRuns = 0;
  hookRuns = 0;
  setInternalFaultHook([](const std::string&) {
    ++hookRuns;
    indexFault("char", 9, 4);  // writing the log faults again
  });
  EXPECT_EQ(exitCodeOf([] { internalError("sg_string", 812); }), 1u);
  EXPECT_EQ(hookRuns, 1);
  // The box shows the inner fault, with 4 - 1 = 3 as its highest index. The inner call ends the
  // process from within the hook, so the text about sg_string never gets a box.
  EXPECT_EQ(onlyBox().text, "Vector<char>[9]\r\nmax_index = 3");
  // The guard is released: the next fault runs the hook again.
  fake::reset();
  EXPECT_EQ(exitCodeOf([] { internalError("sg_string", 813); }), 1u);
  EXPECT_EQ(hookRuns, 2);
  setInternalFaultHook(nullptr);
}

TEST_F(ReportErrors, AFaultWhileAFatalBoxIsShownSkipsTheHook) {
  hookTexts.clear();
  setInternalFaultHook(recordingFaultHook);
  // The fault is raised from inside a fatal that is already under way. The guard against a second
  // report must act before the hook is called, or the recorder would hold a text here.
  fake::crashMachine().onArrowCursor = [] {
    fake::crashMachine().onArrowCursor = nullptr;
    internalError("sg_string", 812);
  };
  EXPECT_EQ(exitCodeOf([] { fatal("first"); }), 1u);
  setInternalFaultHook(nullptr);
  EXPECT_TRUE(hookTexts.empty());
  EXPECT_TRUE(fake::messageBoxes().empty());
}

TEST_F(ReportErrors, CorruptReportUsesBuiltInTextWithoutLanguageTable) {
  EXPECT_EQ(exitCodeOf([] { reportCorrupt(61); }), 1u);
  const std::string& text = onlyBox().text;
  // rfind with start position 0 can match only at the beginning, so this is a test for a prefix.
  EXPECT_EQ(text.rfind("This installation program is corrupt.  This is usually caused by a faulty download", 0), 0u);
  EXPECT_NE(text.find("\r\n\r\nDelete the corrupted installer (to prevent caching), then re-download it."),
            std::string::npos);
  const std::string tail = "viruses.\r\n\r\nError code: 61";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(onlyBox().style, kFatalStyle);
}

TEST_F(ReportErrors, CorruptReportUsesLanguageString13) {
  struct Case {
    const char* translated;
    const char* shown;
  } cases[] = {
      {"Beschaedigt. Fehlercode: %d", "Beschaedigt. Fehlercode: 80"},
      {"100%% kaputt (%d)", "100% kaputt (80)"},
      // A translation is data: conversions it should not have stay as they are.
      {"%s kaputt %d %d", "%s kaputt 80 %d"},
      {"kaputt", "kaputt"},
  };
  for (const Case& c : cases) {
    fake::reset();
    // The language lambda has no captures and reads the current translation through this static.
    // The assignment stands on its own line because a static initializer would run only for the
    // first case.
    static const char* current;
    current = c.translated;
    reportLanguageString = [](int n) { return n == 13 ? std::string(current) : std::string(); };
    EXPECT_EQ(corruptText(80), c.shown);
    exitCodeOf([] { reportCorrupt(80); });
    EXPECT_EQ(onlyBox().text, c.shown);
  }
}

// Builds the expected text independently of the code under test. A carriage return goes before
// words 0, 8, 16 and so on and a blank before the others, which gives ten lines of eight from 80
// words.
std::string expectedOutOfMemory(unsigned size, const std::uint32_t* words) {
  char head[200];
  std::snprintf(head, sizeof head,
                "Out Of Memory.  Make sure the hard drive is not full.\r\nRequested size = %u (0x%08X)\r\n\r\nStack contents:",
                size, size);
  std::string text = head;
  for (int i = 0; i < 80; ++i) {
    char word[16];
    std::snprintf(word, sizeof word, "%c%08X", i % 8 == 0 ? '\r' : ' ', words[i]);
    text += word;
  }
  return text;
}

TEST_F(ReportErrors, OutOfMemoryTextHasTenLinesOfEightWords) {
  std::uint32_t words[80];
  // Each word carries its own index, from A0000000 to A000004F, so a skipped, repeated or swapped
  // word changes the text.
  for (int i = 0; i < 80; ++i) words[i] = 0xA0000000u + i;
  std::string text = outOfMemoryText(4096, words, 80);
  EXPECT_EQ(text, expectedOutOfMemory(4096, words));
  EXPECT_NE(text.find("Requested size = 4096 (0x00001000)"), std::string::npos);
  EXPECT_NE(text.find("Stack contents:\rA0000000 A0000001"), std::string::npos);
  EXPECT_NE(text.find(" A0000007\rA0000008 "), std::string::npos);
  EXPECT_EQ(text.find("\r\nA0"), std::string::npos);  // a lone CR, not CR LF
}

TEST_F(ReportErrors, AllocationFailureRetriesWhenAReleaserFreedMemory) {
  // The throwing releaser must not keep the others from being asked: one that freed memory is
  // enough for a true result, which means the allocation is worth another try.
  registerMemoryReleaser(releaserFails);
  registerMemoryReleaser(freedNothing);
  registerMemoryReleaser(freedMemory);
  EXPECT_TRUE(allocationFailed(100));
  EXPECT_TRUE(fake::messageBoxes().empty());
  unregisterMemoryReleaser(freedMemory);
  // Only the throwing and the idle releaser are left. The exception must not escape, since the run
  // has to end with the memory report and code 1.
  EXPECT_EQ(exitCodeOf([] { allocationFailed(100); }), 1u);
  EXPECT_EQ(onlyBox().text.rfind("Out Of Memory.", 0), 0u);
}

TEST_F(ReportErrors, AllocationFailureThatNothingFixesIsFatal) {
  // A request no allocator can satisfy goes through the program's handler,
  // whether it comes from a container or from a buffer of the data area.
  const struct {
    const char* what;
    void (*request)();
  } cases[] = {
      {"operator new",
       [] {
         void* p = ::operator new(static_cast<std::size_t>(-1) / 2);
         ::operator delete(p);
       }},
      {"ByteBuffer", [] { ByteBuffer().allocate(static_cast<std::size_t>(-1) / 2); }},
  };
  for (const auto& c : cases) {
    fake::reset();
    // The new-handler belongs to the whole process. The previous one is put back, and the releaser
    // removed, before the first check, so a failing ASSERT cannot leave the test's handler in
    // place.
    std::new_handler previous = std::get_new_handler();
    installAllocationFailureHandler();
    registerMemoryReleaser(freedNothing);
    std::uint32_t code = exitCodeOf(c.request);
    unregisterMemoryReleaser(freedNothing);
    std::set_new_handler(previous);
    EXPECT_EQ(code, 1u) << c.what;
    ASSERT_FALSE(fake::messageBoxes().empty()) << c.what;
    const fake::MessageBoxCall& box = fake::messageBoxes().back();
    EXPECT_EQ(box.caption, "FATAL ERROR - Vorlune Setup") << c.what;
    EXPECT_EQ(box.text.rfind("Out Of Memory.  Make sure the hard drive is not full.\r\nRequested size = ", 0), 0u)
        << c.what;
    EXPECT_NE(box.text.find("Stack contents:\r11223344 55667788 "), std::string::npos) << c.what;
  }
}

}  // namespace
