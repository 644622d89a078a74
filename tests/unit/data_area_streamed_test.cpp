// The data area built from files read while packing, a chunk at a time:
// the same bytes as from files held in memory, whatever the thread count,
// and a refusal (naming the file) when a file is not what it was when the
// records were laid out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "builder/data_writer.h"

namespace fs = std::filesystem;

namespace {

class StreamedDataArea : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vorlune-streamed-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file on disk and its in-memory twin.
  void add(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    builder::InputFile memory;
    memory.FileName = name;
    memory.FileText = "text of " + name;
    memory.FileTime = {2024, 5, 6, 7, 8, 9};
    memory.bytes = bytes;
    builder::InputFile disk = memory;
    disk.bytes.clear();
    disk.path = path;
    disk.size = bytes.size();
    inMemory_.push_back(memory);
    onDisk_.push_back(disk);
  }

  fs::path dir_;
  std::vector<builder::InputFile> inMemory_, onDisk_;
};

std::string sample(std::size_t size, std::uint32_t seed) {
  // Words from a small vocabulary with noise: packs, with matches near and far.
  static const char* const kWords[] = {"alpha ", "beta ", "gamma\n", "delta ", "\x01\x02\x03\x04", "zz"};
  std::mt19937 random(seed);
  std::string s;
  while (s.size() < size) {
    if (random() % 8 == 0) s += static_cast<char>(random());
    s += kWords[random() % 6];
  }
  s.resize(size);
  return s;
}

TEST_F(StreamedDataArea, SameBytesAsFromMemory) {
  // Sizes around word boundaries, empty, and larger than a chunk, so that
  // files start and end at every offset of a word and of a chunk.
  const std::size_t sizes[] = {0, 1, 2, 3, 4, 5, 7, 4095, 4096, 4097, 9000, 13, 0, 20000, 6};
  for (std::size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i)
    add("file" + std::to_string(i) + ".bin", sample(sizes[i], static_cast<std::uint32_t>(i)));
  for (bool packed : {true, false}) {
    SCOPED_TRACE(packed ? "packed" : "plain");
    builder::DataAreaOptions options;
    options.packed = packed;
    options.chunkSize = 4096;
    options.jobs = 3;
    builder::DataArea memory, disk;
    std::string error;
    ASSERT_TRUE(builder::buildDataArea(inMemory_, options, &memory, &error)) << error;
    ASSERT_TRUE(builder::buildDataArea(onDisk_, options, &disk, &error)) << error;
    EXPECT_GT(disk.chunkCount, 10u);
    EXPECT_TRUE(disk.bytes == memory.bytes);
    EXPECT_EQ(disk.fileSizes, memory.fileSizes);
    EXPECT_EQ(disk.checksum, memory.checksum);
    EXPECT_EQ(disk.contentSize, memory.contentSize);
  }
}

// Chunks of several pieces share one match index: the pieces' tokens must
// not depend on how many threads packed them, nor on how many chunks were
// open at once.
TEST_F(StreamedDataArea, LargeChunksSameWhateverTheJobs) {
  add("big.bin", sample(5u << 20, 7) + sample(1u << 20, 7));
  add("small.txt", sample(300000, 8));
  builder::DataAreaOptions options;
  options.chunkSize = 3u << 20;  // two pieces and a bit per chunk
  std::string reference;
  for (int jobs : {1, 2, 5}) {
    SCOPED_TRACE(jobs);
    options.jobs = jobs;
    builder::DataArea area;
    std::string error;
    ASSERT_TRUE(builder::buildDataArea(onDisk_, options, &area, &error)) << error;
    EXPECT_EQ(area.chunkCount, 3u);
    // The repeated megabyte is found across chunk pieces.
    EXPECT_LT(area.bytes.size(), area.contentSize * 3 / 4);
    if (reference.empty()) reference = area.bytes;
    EXPECT_TRUE(area.bytes == reference);
  }
}

TEST_F(StreamedDataArea, RefusesAFileThatChanged) {
  const struct {
    const char* what;
    std::int64_t sizeDelta;  // the size recorded against the file's real one
    bool remove;
    const char* reason;
  } kCases[] = {
      {"became shorter", +1, false, "became shorter while packing"},
      {"became longer", -1, false, "became longer while packing"},
      {"removed", 0, true, "cannot open"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    inMemory_.clear();
    onDisk_.clear();
    add("first.txt", sample(5000, 1));
    add("changing.bin", sample(7000, 2));
    add("last.txt", sample(100, 3));
    onDisk_[1].size = static_cast<std::uint64_t>(static_cast<std::int64_t>(onDisk_[1].size) + c.sizeDelta);
    if (c.remove) fs::remove(onDisk_[1].path);
    builder::DataAreaOptions options;
    options.chunkSize = 4096;
    builder::DataArea area;
    std::string error;
    EXPECT_FALSE(builder::buildDataArea(onDisk_, options, &area, &error));
    EXPECT_NE(error.find(onDisk_[1].path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(PackMemory, WindowKeepsEveryThreadBusyWithFewChunks) {
  // A chunk of the default size is packed in several pieces, so a few open
  // chunks keep many threads busy; the bound grows slowly with the jobs.
  const std::size_t chunk = builder::kDefaultChunkSize;
  EXPECT_EQ(builder::packWindow(1, chunk), 2u);
  EXPECT_EQ(builder::packWindow(2, chunk), 2u);
  EXPECT_LE(builder::packWindow(16, chunk), 3u);
  EXPECT_GE(builder::packWindow(64, chunk), 3u);
  // Chunks of one piece: one open chunk per thread, and one more.
  EXPECT_EQ(builder::packWindow(8, builder::kPackPieceSize), 9u);
  EXPECT_LT(builder::packChunkMemory(builder::kDefaultChunkSize), std::uint64_t{11} * builder::kDefaultChunkSize);
}

}  // namespace
