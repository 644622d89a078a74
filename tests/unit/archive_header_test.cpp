/*
 * Checks how an archive's header is read from raw bytes and how its faults are told apart.
 * HeaderWords describes a valid header, a test changes some of its fields, section() turns it into
 * bytes and parse() runs readArchiveHeader over them. The result is either ok, a version mismatch,
 * or corrupt with the error number of the first check that failed. The last test exercises the
 * cursor by itself, since the header reading relies on its bounds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_cursor.h"
#include "archive/archive_errors.h"
#include "archive/header.h"

namespace {

// The words of a header in their order; `settings` follows FileSizes.
struct HeaderWords {
  std::uint32_t magic = kArchiveMagic;
  std::int32_t version = 2000;
  std::int32_t packedSize = -1;  // -1: the length of `settings`
  std::uint32_t settingsCheck = 0x11223344u;
  std::uint32_t imageChecksum = 0x55667788u;
  std::int32_t imageArchiveSize = 1000;
  std::int32_t fileCount = -1;  // -1: the number of `sizes`
  // Larger than the 9 bytes of `data`, and the header must still be accepted: reading it doesn't
  // hold this size against what follows.
  std::int32_t dataSize = 64;
  std::uint32_t dataChecksum = 0x99AABBCCu;
  // 0x40000000, exactly 1 GiB, is the largest file size accepted; a case below shows that one byte
  // more is refused.
  std::vector<std::int32_t> sizes = {10, 0, 0x40000000};
  std::string settings = "PACKED-SETTINGS";
  std::string data = "DATA-AREA";
};

// Appends the word with its low byte first, whatever the byte order of the machine: 0x11223344
// becomes 44 33 22 11.
void putWord(std::string* out, std::uint32_t w) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(w >> (8 * i)));
}

// Lays out nine words (36 bytes), one word per file size, the packed settings and the data area.
// As -1 in `packedSize` or `fileCount` is replaced by the real length or count, a test that wants
// a negative value there has to use another one, such as -5 or -2.
std::string section(const HeaderWords& h) {
  std::string s;
  putWord(&s, h.magic);
  putWord(&s, static_cast<std::uint32_t>(h.version));
  putWord(&s, static_cast<std::uint32_t>(h.packedSize == -1 ? static_cast<std::int32_t>(h.settings.size())
                                                             : h.packedSize));
  putWord(&s, h.settingsCheck);
  putWord(&s, h.imageChecksum);
  putWord(&s, static_cast<std::uint32_t>(h.imageArchiveSize));
  putWord(&s, static_cast<std::uint32_t>(h.fileCount == -1 ? static_cast<std::int32_t>(h.sizes.size())
                                                           : h.fileCount));
  putWord(&s, static_cast<std::uint32_t>(h.dataSize));
  putWord(&s, h.dataChecksum);
  for (std::int32_t size : h.sizes) putWord(&s, static_cast<std::uint32_t>(size));
  return s + h.settings + h.data;
}

HeaderCheck parse(const std::string& bytes, ArchiveHeader* header = nullptr, std::string* settings = nullptr,
                  ArchiveCursor* cursorOut = nullptr) {
  ArchiveCursor cursor(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  ArchiveHeader h;
  std::string s;
  const HeaderCheck check = readArchiveHeader(&cursor, header ? header : &h, settings ? settings : &s);
  if (cursorOut) *cursorOut = cursor;
  return check;
}

TEST(ArchiveHeader, ReadsEveryFieldAndStopsBehindThePackedSettings) {
  const HeaderWords words;
  const std::string bytes = section(words);
  ArchiveHeader h;
  std::string settings;
  ArchiveCursor cursor;
  ASSERT_TRUE(parse(bytes, &h, &settings, &cursor).ok());
  EXPECT_EQ(h.ArchiveMagic, kArchiveMagic);
  EXPECT_EQ(h.FormatVersion, 2000);
  EXPECT_EQ(h.SettingsPackedSize, 15);
  EXPECT_EQ(h.SettingsCheck, 0x11223344u);
  EXPECT_EQ(h.ImageChecksum, 0x55667788u);
  EXPECT_EQ(h.ImageArchiveSize, 1000);
  EXPECT_EQ(h.FileCount, 3);
  EXPECT_EQ(h.DataSize, 64);
  EXPECT_EQ(h.DataChecksum, 0x99AABBCCu);
  EXPECT_EQ(h.FileSizes, (std::vector<std::int32_t>{10, 0, 0x40000000}));
  EXPECT_EQ(settings, "PACKED-SETTINGS");
  // dataStart: the offset of the first byte behind the packed settings.
  EXPECT_EQ(cursor.offset(), 36 + 12 + 15);
  std::string rest;
  // The cursor handed back must be usable as it stands for reading the data area: 9 bytes remain
  // behind the settings.
  ASSERT_TRUE(cursor.readBytes(cursor.remaining(), &rest));
  EXPECT_EQ(rest, "DATA-AREA");
}

// With `sizes` empty the count is written as 0 and the packed settings follow directly behind the
// nine words.
TEST(ArchiveHeader, NoFilesIsAccepted) {
  HeaderWords words;
  words.sizes.clear();
  ArchiveHeader h;
  ASSERT_TRUE(parse(section(words), &h).ok());
  EXPECT_EQ(h.FileCount, 0);
  EXPECT_TRUE(h.FileSizes.empty());
}

// Each case breaks one field of an otherwise valid header, so the number reported can only belong
// to that field. The packed size must lie between 1 and 0x31FFFFF; 0x3200000, which is 50 MiB, is
// the first value refused.
TEST(ArchiveHeader, EachCheckReportsItsErrorNumber) {
  struct Case {
    const char* what;
    void (*change)(HeaderWords*);
    int code;
  };
  const Case cases[] = {
      {"magic", [](HeaderWords* h) { h->magic ^= 0x100; }, kErrorArchiveMagic},
      {"packed size 0", [](HeaderWords* h) { h->packedSize = 0; }, kErrorSettingsPackedSize},
      {"packed size negative", [](HeaderWords* h) { h->packedSize = -5; }, kErrorSettingsPackedSize},
      {"packed size at the limit", [](HeaderWords* h) { h->packedSize = 0x3200000; }, kErrorSettingsPackedSize},
      {"image archive size negative", [](HeaderWords* h) { h->imageArchiveSize = -1; }, kErrorImageArchiveSize},
      {"file count negative", [](HeaderWords* h) { h->fileCount = -2; }, kErrorFileCount},
      {"data size negative", [](HeaderWords* h) { h->dataSize = -1; }, kErrorDataSize},
      {"file size negative", [](HeaderWords* h) { h->sizes[1] = -1; }, kErrorFileSize},
      {"file size above 1 GiB", [](HeaderWords* h) { h->sizes[2] = 0x40000001; }, kErrorFileSize},
  };
  for (const Case& c : cases) {
    HeaderWords words;
    c.change(&words);
    const HeaderCheck check = parse(section(words));
    EXPECT_EQ(check.kind, HeaderCheck::kCorrupt) << c.what;
    EXPECT_EQ(check.code, c.code) << c.what;
  }
}

// Each header here has several faults, and the number shows which check ran first. The order is
// magic, version, packed size, image archive size, file count, data size, file sizes; moving a
// check changes the error a user gets for the same damaged archive.
TEST(ArchiveHeader, TheFirstFailingCheckHidesLaterOnes) {
  struct Case {
    const char* what;
    void (*change)(HeaderWords*);
    int code;
  };
  const Case cases[] = {
      {"magic before version", [](HeaderWords* h) { h->magic = 0; h->version = 9999; }, kErrorArchiveMagic},
      {"magic before packed size", [](HeaderWords* h) { h->magic = 0; h->packedSize = 0; }, kErrorArchiveMagic},
      {"packed size before the others",
       [](HeaderWords* h) { h->packedSize = 0; h->imageArchiveSize = -1; h->fileCount = -1 - 1; },
       kErrorSettingsPackedSize},
      {"image archive size before file count",
       [](HeaderWords* h) { h->imageArchiveSize = -1; h->fileCount = -2; }, kErrorImageArchiveSize},
      {"file count before data size", [](HeaderWords* h) { h->fileCount = -2; h->dataSize = -1; }, kErrorFileCount},
      {"data size before file sizes", [](HeaderWords* h) { h->dataSize = -1; h->sizes[0] = -1; }, kErrorDataSize},
  };
  for (const Case& c : cases) {
    HeaderWords words;
    c.change(&words);
    const HeaderCheck check = parse(section(words));
    EXPECT_EQ(check.code, c.code) << c.what;
  }
  // The version is checked before the packed size, so a newer format with a
  // damaged size still gets the version message.
  HeaderWords words;
  words.version = 2001;
  words.packedSize = 0;
  EXPECT_EQ(parse(section(words)).kind, HeaderCheck::kVersionMismatch);
}

// Only versions above 2000 are refused. Older ones pass, and so do 0 and negative values, because
// there is no lower limit.
TEST(ArchiveHeader, VersionCheck) {
  struct Case {
    std::int32_t version;
    bool accepted;
  };
  const Case cases[] = {{2000, true}, {1999, true}, {0, true}, {-7, true},
                        {2001, false}, {2100, false}, {0x7FFFFFFF, false}};
  for (const Case& c : cases) {
    HeaderWords words;
    words.version = c.version;
    const HeaderCheck check = parse(section(words));
    EXPECT_EQ(check.ok(), c.accepted) << c.version;
    if (!c.accepted) {
      EXPECT_EQ(check.kind, HeaderCheck::kVersionMismatch);
      // The word counts hundredths: 2100 is reported as version 21.0.
      EXPECT_DOUBLE_EQ(check.version, c.version * 0.01);
    }
  }
  // 2001 stands for 20.01, which one decimal place shortens to 20.0, so both numbers in this
  // message read the same.
  EXPECT_EQ(versionMismatchText(checkFormatVersion(2001).version, "Vorlune Setup"),
            "The installer version (20.0) does not match the version of Vorlune Setup (20.0).  Close all "
            "applications and reinstall Vorlune Setup.");
}

TEST(ArchiveHeader, NothingIsReadBeyondTheSection) {
  // Cutting the section after each byte of header, table and settings must
  // fail with the error number of the field that no longer fits.
  HeaderWords words;
  // Without the data area the section ends with the last byte of the settings, so every shorter
  // cut lacks something the header needs.
  words.data.clear();
  const std::string bytes = section(words);
  // Indexed by the first word that is incomplete. The version and the three checksum words have no
  // error number of their own and report that of the nearest numbered field before them: a cut at
  // 7 bytes gives 7 / 4 = 1, the version, and so the magic's number.
  const int codeOfWord[9] = {kErrorArchiveMagic,       kErrorArchiveMagic,     kErrorSettingsPackedSize,
                             kErrorSettingsPackedSize, kErrorSettingsPackedSize, kErrorImageArchiveSize,
                             kErrorFileCount,          kErrorDataSize,          kErrorDataSize};
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    // A copy of exactly `length` bytes, so that a sanitizer sees any overread.
    const std::string cut = bytes.substr(0, length);
    const HeaderCheck check = parse(cut);
    ASSERT_EQ(check.kind, HeaderCheck::kCorrupt) << length;
    int expected = kErrorSettingsPackedSize;  // the packed settings do not fit
    // 36 is the end of the nine words and 48 the end of the table with its three sizes; a cut from
    // 48 on hits the packed settings and keeps the number set above.
    if (length < 36)
      expected = codeOfWord[length / 4];
    else if (length < 48)
      expected = kErrorFileSize;
    EXPECT_EQ(check.code, expected) << length;
  }
  EXPECT_TRUE(parse(bytes).ok());
}

// A count of 0x7FFFFFFF would need a table of nearly 8 GiB, while the section has only a few dozen
// bytes behind its words. The refusal comes as a file size error, since the count itself is not
// negative.
TEST(ArchiveHeader, HugeFileCountIsRefusedWithoutAllocatingTheTable) {
  HeaderWords words;
  words.fileCount = 0x7FFFFFFF;
  const HeaderCheck check = parse(section(words));
  EXPECT_EQ(check.code, kErrorFileSize);
  // A bad entry among those present is still reported as such.
  words.sizes[0] = -1;
  EXPECT_EQ(parse(section(words)).code, kErrorFileSize);
}

TEST(ArchiveCursor, PrimitivesStayInsideTheirRange) {
  // The length is given explicitly because the literal contains a zero: 4 bytes of word, 5 of
  // "text" with its zero, 4 of "tail".
  const std::string bytes("\x01\x02\x03\x04text\0tail", 13);
  ArchiveCursor c(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::uint32_t word = 0;
  std::string text;
  ASSERT_TRUE(c.readWord(&word));
  EXPECT_EQ(word, 0x04030201u);
  ASSERT_TRUE(c.readText(&text));
  EXPECT_EQ(text, "text");
  // 4 + 5: the terminating zero is consumed although it isn't part of the text.
  EXPECT_EQ(c.offset(), 9);
  EXPECT_FALSE(c.readText(&text));  // "tail" has no terminating zero inside the range
  EXPECT_FALSE(c.readBytes(5, &text));
  EXPECT_FALSE(c.readBytes(-1, &text));
  // The three refused reads must leave the position alone, or the read of "tail" below would start
  // in the wrong place.
  EXPECT_EQ(c.offset(), 9);
  ASSERT_TRUE(c.readBytes(4, &text));
  EXPECT_EQ(text, "tail");
  EXPECT_FALSE(c.readWord(&word));
  // Reading zero bytes succeeds even at the very end, and it replaces the earlier "tail" with an
  // empty text.
  EXPECT_TRUE(c.readBytes(0, &text));
  EXPECT_TRUE(text.empty());

  EXPECT_TRUE(c.seek(2));
  std::int32_t signedWord = 0;
  EXPECT_TRUE(c.readWord(&signedWord));
  // From offset 2 the bytes are 03 04 74 65, the end of the first word and the "te" of "text";
  // words need no alignment.
  EXPECT_EQ(signedWord, 0x65740403);
  EXPECT_FALSE(c.seek(14));
  EXPECT_FALSE(c.seek(-1));
  // Offset 6 is where the last word ended, so neither refused seek has moved the cursor.
  EXPECT_EQ(c.offset(), 6);

  // A default cursor has an empty range, and reads from it fail like reads past an end.
  ArchiveCursor empty;
  EXPECT_FALSE(empty.readText(&text));
  EXPECT_FALSE(empty.readWord(&word));
}

}  // namespace
