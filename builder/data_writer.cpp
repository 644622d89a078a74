// The data-area writer. The record stream is laid out first (from the
// files' sizes), then cut into chunks at fixed content sizes (moved back
// where a cut would split a length word); then the chunks are read in
// order, indexed and packed on worker threads in fixed pieces (packPiece),
// each into its own slot, so the result does not depend on the number of
// threads.
#include "builder/data_writer.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "archive/checksum.h"
#include "archive/header.h"
#include "archive/unpack.h"
#include "builder/match_finder.h"
#include "builder/record_stream.h"

namespace builder {

namespace {

void putWord(std::string& out, std::uint32_t value) {
  const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 24)};
  out.append(bytes, 4);
}

void putText(std::string& out, const std::string& text) {
  out += text;
  out += '\0';
}

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// A text field ends at its first zero byte, so one inside it would shift
// every field behind it.
bool checkText(const std::string& text, const char* field, const std::string& fileName, std::string* error) {
  if (text.find('\0') == std::string::npos) return true;
  return fail(error, fileName + ": " + field + " contains a zero byte");
}

// Chunk k holds the stream bytes [cuts[k], cuts[k + 1]).
std::vector<std::size_t> chunkCuts(std::size_t streamSize, const std::vector<std::size_t>& lengthWords,
                                   std::size_t chunkSize) {
  std::vector<std::size_t> cuts{0};
  std::size_t word = 0;  // first length word at or after the current start
  while (cuts.back() < streamSize) {
    const std::size_t start = cuts.back();
    std::size_t end = std::min(streamSize, start + chunkSize);
    while (word < lengthWords.size() && lengthWords[word] + 4 <= end) ++word;
    // A length word reaching over the cut moves the cut to its start; the
    // chunk is never empty because chunkSize is well above 4.
    if (word < lengthWords.size() && lengthWords[word] < end) end = lengthWords[word];
    cuts.push_back(end);
  }
  return cuts;
}

std::size_t pieceCount(std::size_t size) { return std::max<std::size_t>(1, (size + kPackPieceSize - 1) / kPackPieceSize); }

int threadCount(int jobs) {
  int n = jobs > 0 ? jobs : static_cast<int>(std::thread::hardware_concurrency());
  return n < 1 ? 1 : n;
}

// Threads that build one chunk's index; beyond this the shared hash
// tables, not the threads, limit it.
constexpr int kMaxIndexThreads = 4;

// A chunk between reading and its finished stored bytes.
struct OpenChunk {
  std::size_t number = 0;
  std::string content;
  std::unique_ptr<MatchIndex> index;  // set once built; then pieces are handed out
  std::vector<PackedPiece> pieces;
  std::size_t nextPiece = 0;   // next piece to hand out
  std::size_t piecesLeft = 0;  // pieces handed out or not, still unpacked
};

// Packs the chunks on `threads` threads. Chunks are read in order, one at
// a time, from the record stream, indexed once, and cut into fixed pieces
// that any thread packs; the thread finishing a chunk's last piece joins
// and checks it. At most `window` chunks are open at once, which bounds
// the memory whatever the product's size: a chunk is read only when an
// earlier one has been finished.
class PackPipeline {
 public:
  PackPipeline(RecordStream& stream, const std::vector<std::size_t>& cuts, const DataAreaOptions& options)
      : stream_(stream), cuts_(cuts), options_(options), stored_(cuts.size() - 1) {}

  bool run(std::vector<std::string>* stored, std::string* error) {
    const int threads = threadCount(options_.jobs);
    window_ = packWindow(threads, options_.chunkSize);
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back([this] { work(); });
    work();
    for (std::thread& thread : pool) thread.join();
    if (failed_) {
      if (error) *error = error_;
      return false;
    }
    stored->swap(stored_);
    return true;
  }

 private:
  std::size_t chunkCount() const { return cuts_.size() - 1; }

  void work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!failed_ && finished_ < chunkCount()) {
      // Reading and indexing the next chunk comes first: its pieces are
      // then ready when the open chunks run out of pieces, and no thread
      // waits at a chunk's end.
      if (!loading_ && nextLoad_ < chunkCount() && open_.size() < window_) {
        load(lock);
        continue;
      }
      OpenChunk* chunk = nullptr;
      for (const auto& c : open_)
        if (c->index && c->nextPiece < c->pieces.size()) {
          chunk = c.get();
          break;
        }
      if (chunk) {
        const std::size_t piece = chunk->nextPiece++;
        lock.unlock();
        const std::size_t from = piece * kPackPieceSize;
        packPiece(*chunk->index, from, std::min(chunk->content.size(), from + kPackPieceSize), options_.level,
                  &chunk->pieces[piece]);
        lock.lock();
        packed(std::min(chunk->content.size(), from + kPackPieceSize) - from);
        if (--chunk->piecesLeft == 0) finish(chunk, lock);
        continue;
      }
      wake_.wait(lock);
    }
  }

  void load(std::unique_lock<std::mutex>& lock) {
    loading_ = true;
    auto owned = std::make_unique<OpenChunk>();
    OpenChunk* chunk = owned.get();
    chunk->number = nextLoad_++;
    chunk->content = takeBuffer();
    open_.push_back(std::move(owned));
    lock.unlock();
    // Only one thread reads at a time, so the stream is read in order.
    std::string error;
    const std::size_t begin = cuts_[chunk->number];
    const std::size_t size = cuts_[chunk->number + 1] - begin;
    chunk->content.reserve(size);
    bool ok = stream_.read(size, chunk->content, &error);
    std::unique_ptr<MatchIndex> index;
    if (ok && options_.packed)
      index = std::make_unique<MatchIndex>(reinterpret_cast<const std::uint8_t*>(chunk->content.data()), size,
                                           std::min(threadCount(options_.jobs), kMaxIndexThreads), &tables_);
    lock.lock();
    loading_ = false;
    if (!ok) return fail(error);
    if (!options_.packed) {
      // Stored plain: the content is the chunk.
      packed(size);
      stored_[chunk->number].swap(chunk->content);
      close(chunk);
      return;
    }
    chunk->pieces.resize(pieceCount(size));
    chunk->piecesLeft = chunk->pieces.size();
    chunk->index = std::move(index);
    wake_.notify_all();
  }

  // Joins the chunk's pieces and checks the packed block.
  void finish(OpenChunk* chunk, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    const std::size_t begin = cuts_[chunk->number];
    const std::size_t size = chunk->content.size();
    chunk->index.reset();
    lock.lock();
    std::string check = takeBuffer();
    lock.unlock();
    std::string stored, error;
    if (!joinPackedPieces(size, chunk->pieces, stored)) {
      error = "chunk at stream offset " + std::to_string(begin) + " cannot be packed";
    } else {
      std::vector<PackedPiece>().swap(chunk->pieces);
      // The installer trusts the block, so every block is decoded once here.
      check.resize(size);
      if (!unpackBlockInto(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size(), &check) ||
          check != chunk->content)
        error = "chunk at stream offset " + std::to_string(begin) + " does not unpack to its content";
    }
    lock.lock();
    giveBuffer(std::move(check));
    if (!error.empty()) return fail(error);
    stored_[chunk->number].swap(stored);
    close(chunk);
  }

  // Chunk-sized buffers (contents and decoded checks) kept for the next
  // chunks: a fresh one costs the kernel's clearing of every page before
  // the first write, two per chunk. At most kSpareBuffers are kept, which
  // is what one chunk's end hands to the next load and check. Called with
  // the lock held.
  std::string takeBuffer() {
    if (spare_.empty()) return std::string();
    std::string buffer = std::move(spare_.back());
    spare_.pop_back();
    buffer.clear();
    return buffer;
  }
  void giveBuffer(std::string buffer) {
    if (spare_.size() < kSpareBuffers && buffer.capacity() != 0) spare_.push_back(std::move(buffer));
  }

  // Called with the lock held, so the callback sees one count at a time.
  void packed(std::size_t bytes) {
    packedBytes_ += bytes;
    if (options_.progress) options_.progress(packedBytes_, stream_.size());
  }

  void close(OpenChunk* chunk) {
    giveBuffer(std::move(chunk->content));
    open_.erase(std::find_if(open_.begin(), open_.end(), [&](const auto& c) { return c.get() == chunk; }));
    ++finished_;
    wake_.notify_all();
  }

  void fail(const std::string& error) {
    if (!failed_) error_ = error;
    failed_ = true;
    wake_.notify_all();
  }

  RecordStream& stream_;
  const std::vector<std::size_t>& cuts_;
  const DataAreaOptions& options_;
  std::size_t window_ = 1;
  // The index tables of finished chunks, taken again by the next ones.
  TableStore tables_;
  static constexpr std::size_t kSpareBuffers = 2;
  std::vector<std::string> spare_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::unique_ptr<OpenChunk>> open_;  // in chunk order
  std::vector<std::string> stored_;
  std::size_t nextLoad_ = 0;
  bool loading_ = false;
  std::size_t finished_ = 0;
  std::uint64_t packedBytes_ = 0;
  bool failed_ = false;
  std::string error_;
};

}  // namespace

std::uint64_t inputFileSize(const InputFile& file) { return file.path.empty() ? file.bytes.size() : file.size; }

bool checkInputFile(const InputFile& file, std::string* error) {
  if (file.FileName.empty()) return fail(error, "a file has an empty FileName");
  if (inputFileSize(file) > static_cast<std::uint64_t>(kMaxFileSize))
    return fail(error, file.FileName + ": file larger than 0x40000000 bytes");
  const std::pair<const std::string*, const char*> texts[] = {
      {&file.FileName, "FileName"},
      {&file.FileText, "FileText"},
      {&file.ShortcutIcon, "ShortcutIcon"},
      {&file.ShortcutArguments, "ShortcutArguments"},
      {&file.DestinationFolder, "DestinationFolder"},
      {&file.ShortcutWorkingFolder, "ShortcutWorkingFolder"},
  };
  for (const auto& text : texts)
    if (!checkText(*text.first, text.second, file.FileName, error)) return false;
  return true;
}

std::string encodeRecordHead(const FileRecordFields& fields) {
  std::string head;
  putText(head, fields.FileName);
  putWord(head, static_cast<std::uint32_t>(fields.DestinationKind));
  putWord(head, static_cast<std::uint32_t>(fields.FileFlags));
  putWord(head, static_cast<std::uint32_t>(fields.FileAttributes));
  return head;
}

std::string encodeRecordTail(const FileRecordFields& fields, std::uint32_t fileChecksum) {
  std::string tail;
  putWord(tail, fileChecksum);
  const FileTimeFields& t = fields.FileTime;
  for (std::int32_t value : {t.year, t.month, t.day, t.hour, t.minute, t.second})
    putWord(tail, static_cast<std::uint32_t>(value));
  putText(tail, fields.FileText);
  if (fields.FileFlags & kFileShortcutMask) putText(tail, fields.ShortcutIcon);
  putText(tail, fields.ShortcutArguments);
  putText(tail, fields.DestinationFolder);
  putText(tail, fields.ShortcutWorkingFolder);
  return tail;
}

std::string encodeFileRecord(const FileRecordFields& fields, const std::string& bytes) {
  return encodeRecordHead(fields) + bytes + encodeRecordTail(fields, ArchiveChecksum(bytes));
}

std::size_t packWindow(int jobs, std::size_t chunkSize) {
  // One chunk more than the threads can work on at once, so that the next
  // chunk is read and indexed while the last pieces of the previous ones
  // are still being packed.
  const std::size_t piecesPerChunk = pieceCount(chunkSize);
  const std::size_t threads = static_cast<std::size_t>(threadCount(jobs));
  return 1 + (threads + piecesPerChunk - 1) / piecesPerChunk;
}

std::uint64_t packChunkMemory(std::size_t chunkSize) {
  // Content, match index and the packed pieces (a little more than the
  // content at worst); the index is freed before the decoded check copy is
  // made, which takes less.
  return 2 * static_cast<std::uint64_t>(chunkSize) + chunkSize / 8 + MatchIndex::bytesFor(chunkSize);
}

bool buildDataArea(const std::vector<InputFile>& files, const DataAreaOptions& options, DataArea* out,
                   std::string* error) {
  if (options.chunkSize < 16 || options.chunkSize > 0x40000000u)
    return fail(error, "chunk size " + std::to_string(options.chunkSize) + " out of range");
  *out = DataArea();

  RecordStream stream;
  if (!stream.layOut(files, error)) return false;
  const std::vector<std::size_t> cuts = chunkCuts(stream.size(), stream.lengthWords(), options.chunkSize);
  const std::size_t chunkCount = cuts.size() - 1;
  std::vector<std::string> stored;
  if (!PackPipeline(stream, cuts, options).run(&stored, error)) return false;

  std::uint64_t total = 0;
  for (const std::string& chunk : stored) total += 8 + chunk.size();
  if (total > 0x7FFFFFFFu) return fail(error, "data area exceeds 2 GiB");
  out->bytes.reserve(static_cast<std::size_t>(total));
  for (std::string& chunk : stored) {
    putWord(out->bytes, static_cast<std::uint32_t>(chunk.size()));
    putWord(out->bytes, ArchiveChecksum(chunk));
    out->bytes += chunk;
    std::string().swap(chunk);
  }
  out->fileSizes = stream.fileSizes();
  out->checksum = ArchiveChecksum(out->bytes);
  out->chunkCount = chunkCount;
  out->contentSize = stream.size();
  return true;
}

bool splitDataArea(std::string dataArea, std::int64_t setupCapacity, std::int64_t volumeMaximum,
                   std::int32_t firstSequence, VolumeSplit* out, std::string* error) {
  *out = VolumeSplit();
  const std::int64_t size = static_cast<std::int64_t>(dataArea.size());
  const std::int64_t inSetup = setupCapacity < 0 ? size : std::min(size, setupCapacity);
  if (inSetup < size && volumeMaximum >= 0 && volumeMaximum <= 4)
    return fail(error, "volume size " + std::to_string(volumeMaximum) + " leaves no room for data");
  const std::int64_t perVolume = volumeMaximum < 0 ? size : volumeMaximum - 4;
  std::int32_t sequence = firstSequence;
  for (std::int64_t at = inSetup; at < size; at += perVolume) {
    std::string volume;
    putWord(volume, static_cast<std::uint32_t>(sequence++));
    volume.append(dataArea, static_cast<std::size_t>(at), static_cast<std::size_t>(std::min(perVolume, size - at)));
    out->volumes.push_back(std::move(volume));
  }
  // The setup's part is the area's start: cut in place, never copied.
  dataArea.resize(static_cast<std::size_t>(inSetup));
  out->inSetup = std::move(dataArea);
  return true;
}

std::string volumeFileName(const std::string& baseName, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", number);
  return baseName + digits + ".ZOR";
}

}  // namespace builder
