// The build's live progress line: what it says, and that it is one line
// rewritten in place.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "builder/build_progress.h"

namespace {

// packingLine gets the elapsed seconds as an argument and returns the text, so the cases need no
// clock and no terminal. The fourth field is the byte total and the third the part already packed.
TEST(BuildProgress, LineWithFilesBytesRateAndTimeLeft) {
  struct Case {
    std::size_t filesDone, files;
    std::uint64_t done, bytes;
    double seconds;
    const char* line;
  };
  // The rate is bytes done over seconds, and the time left is the rest over that rate. 1 MiB in 2
  // s gives 512 KiB/s, so the remaining 2 MiB take 4 s; 3300 MiB at 3 MiB/s take 1100 s, shown as
  // 18:20. With nothing left the time disappears but the rate stays.
  const Case cases[] = {
      {0, 3, 0, 3u << 20, 0.0, "packing 0/3 files, 0 bytes of 3 MiB"},
      {1, 3, 1u << 20, 3u << 20, 0.2, "packing 1/3 files, 1 MiB of 3 MiB"},  // too soon for a rate
      {1, 3, 1u << 20, 3u << 20, 2.0, "packing 1/3 files, 1 MiB of 3 MiB, 512 KiB/s, 0:04 left"},
      {2, 40, 300u << 20, 3600ull << 20, 100.0, "packing 2/40 files, 300 MiB of 3.5 GiB, 3 MiB/s, 18:20 left"},
      {2, 40, 1u << 20, 3600ull << 20, 10.0, "packing 2/40 files, 1 MiB of 3.5 GiB, 102.4 KiB/s, 9:59:50 left"},
      {3, 3, 3u << 20, 3u << 20, 3.0, "packing 3/3 files, 3 MiB of 3 MiB, 1 MiB/s"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(builder::TerminalProgress::packingLine(c.filesDone, c.files, c.done, c.bytes, c.seconds), c.line);
}

TEST(BuildProgress, OneLineRewrittenAndClearedAtTheEnd) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    // The inner scope matters: progress must be destroyed before the stream is read, since the
    // closing erase is expected as the very last output. The sizes 100 and 300 add up to the 400
    // bytes reported as done below, which gives "2/2 files".
    builder::TerminalProgress progress(out, {100, 300});
    progress.step("reading 2 files");
    progress.packed(50, 400);
    progress.packed(400, 400);  // the last state is always drawn
  }
  std::rewind(out);
  std::string text(4096, '\0');
  text.resize(std::fread(&text[0], 1, text.size(), out));
  std::fclose(out);
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  EXPECT_EQ(text.rfind("\rvorlune-build: reading 2 files\x1b[K", 0), 0u) << text;
  EXPECT_NE(text.find("\rvorlune-build: packing 2/2 files, 400 bytes of 400 bytes"), std::string::npos)
      << text;
  EXPECT_EQ(text.substr(text.size() - 4), "\r\x1b[K");
}

}  // namespace
