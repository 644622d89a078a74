// The data-area writer. The record stream is laid out first, then cut into
// chunks at fixed content sizes (moved back where a cut would split a
// length word), then the chunks are packed on worker threads in fixed
// pieces (packPiece), each into its own slot, so the result does not depend
// on the number of threads.
#include "builder/data_writer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "archive/checksum.h"
#include "archive/header.h"
#include "archive/unpack.h"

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

bool checkFile(const InputFile& file, std::string* error) {
  if (file.FileName.empty()) return fail(error, "a file has an empty FileName");
  if (file.bytes.size() > static_cast<std::size_t>(kMaxFileSize))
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

struct PackedChunk {
  std::vector<PackedPiece> pieces;
  std::string stored;
  std::string error;
};

// One unit of parallel work: piece `piece` of chunk `chunk`. A large chunk
// is packed in several pieces at once, so chunks can be large (long
// back-references across many files) and still keep every core busy.
struct PieceTask {
  std::size_t chunk;
  std::size_t piece;
};

std::size_t pieceCount(std::size_t size) { return std::max<std::size_t>(1, (size + kPackPieceSize - 1) / kPackPieceSize); }

void packChunkPiece(const std::string& stream, std::size_t begin, std::size_t end, std::size_t piece,
                    const DataAreaOptions& options, PackedChunk* chunk) {
  const std::uint8_t* content = reinterpret_cast<const std::uint8_t*>(stream.data()) + begin;
  const std::size_t size = end - begin;
  const std::size_t from = piece * kPackPieceSize;
  packPiece(content, from, std::min(size, from + kPackPieceSize), options.level, &chunk->pieces[piece]);
}

// Joins a chunk's pieces (or stores it plain) and checks the packed block.
void finishChunk(const std::string& stream, std::size_t begin, std::size_t end, const DataAreaOptions& options,
                 PackedChunk* chunk) {
  const std::uint8_t* content = reinterpret_cast<const std::uint8_t*>(stream.data()) + begin;
  const std::size_t size = end - begin;
  if (!options.packed) {
    chunk->stored.assign(stream, begin, size);
    return;
  }
  if (!joinPackedPieces(size, chunk->pieces, chunk->stored)) {
    chunk->error = "chunk at stream offset " + std::to_string(begin) + " cannot be packed";
    return;
  }
  std::vector<PackedPiece>().swap(chunk->pieces);
  // The installer trusts the block, so every block is decoded once here.
  std::string check;
  if (!unpackBlock(reinterpret_cast<const std::uint8_t*>(chunk->stored.data()), chunk->stored.size(), &check) ||
      check.size() != size || std::memcmp(check.data(), content, size) != 0)
    chunk->error = "chunk at stream offset " + std::to_string(begin) + " does not unpack to its content";
}

// Runs work(i) for i in [0, count) on `threads` threads.
template <typename Work>
void runParallel(std::size_t count, int threads, Work work) {
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& thread : pool) thread.join();
}

int threadCount(int jobs, std::size_t chunks) {
  int n = jobs > 0 ? jobs : static_cast<int>(std::thread::hardware_concurrency());
  if (n < 1) n = 1;
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), std::max<std::size_t>(chunks, 1)));
}

}  // namespace

std::string encodeFileRecord(const FileRecordFields& fields, const std::string& bytes) {
  std::string record;
  record.reserve(bytes.size() + fields.FileName.size() + 64);
  putText(record, fields.FileName);
  putWord(record, static_cast<std::uint32_t>(fields.DestinationKind));
  putWord(record, static_cast<std::uint32_t>(fields.FileFlags));
  putWord(record, static_cast<std::uint32_t>(fields.FileAttributes));
  record += bytes;
  putWord(record, ArchiveChecksum(bytes));
  const FileTimeFields& t = fields.FileTime;
  for (std::int32_t value : {t.year, t.month, t.day, t.hour, t.minute, t.second})
    putWord(record, static_cast<std::uint32_t>(value));
  putText(record, fields.FileText);
  if (fields.FileFlags & kFileShortcutMask) putText(record, fields.ShortcutIcon);
  putText(record, fields.ShortcutArguments);
  putText(record, fields.DestinationFolder);
  putText(record, fields.ShortcutWorkingFolder);
  return record;
}

bool buildDataArea(const std::vector<InputFile>& files, const DataAreaOptions& options, DataArea* out,
                   std::string* error) {
  if (options.chunkSize < 16 || options.chunkSize > 0x40000000u)
    return fail(error, "chunk size " + std::to_string(options.chunkSize) + " out of range");
  *out = DataArea();

  std::string stream;
  std::vector<std::size_t> lengthWords;
  lengthWords.reserve(files.size());
  for (const InputFile& file : files) {
    if (!checkFile(file, error)) return false;
    const std::string record = encodeFileRecord(file, file.bytes);
    if (stream.size() + record.size() + 4 > 0x7FFFFFFFu) return fail(error, "data area exceeds 2 GiB");
    lengthWords.push_back(stream.size());
    putWord(stream, static_cast<std::uint32_t>(record.size()));
    stream += record;
    out->fileSizes.push_back(static_cast<std::int32_t>(file.bytes.size()));
  }

  const std::vector<std::size_t> cuts = chunkCuts(stream.size(), lengthWords, options.chunkSize);
  const std::size_t chunkCount = cuts.size() - 1;
  std::vector<PackedChunk> chunks(chunkCount);
  std::vector<PieceTask> tasks;
  if (options.packed) {
    for (std::size_t k = 0; k < chunkCount; ++k) {
      chunks[k].pieces.resize(pieceCount(cuts[k + 1] - cuts[k]));
      for (std::size_t p = 0; p < chunks[k].pieces.size(); ++p) tasks.push_back(PieceTask{k, p});
    }
  }
  // The last pieces of a chunk index the most bytes before them: start those.
  std::stable_sort(tasks.begin(), tasks.end(),
                   [](const PieceTask& a, const PieceTask& b) { return a.piece > b.piece; });
  std::mutex progressLock;
  std::uint64_t packedBytes = 0;
  const auto packedSome = [&](std::uint64_t bytes) {
    if (!options.progress) return;
    std::lock_guard<std::mutex> hold(progressLock);
    packedBytes += bytes;
    options.progress(packedBytes, stream.size());
  };
  runParallel(tasks.size(), threadCount(options.jobs, tasks.size()), [&](std::size_t i) {
    const PieceTask& t = tasks[i];
    packChunkPiece(stream, cuts[t.chunk], cuts[t.chunk + 1], t.piece, options, &chunks[t.chunk]);
    const std::size_t from = t.piece * kPackPieceSize, size = cuts[t.chunk + 1] - cuts[t.chunk];
    packedSome(std::min(size, from + kPackPieceSize) - from);
  });
  runParallel(chunkCount, threadCount(options.jobs, chunkCount), [&](std::size_t k) {
    finishChunk(stream, cuts[k], cuts[k + 1], options, &chunks[k]);
    if (!options.packed) packedSome(cuts[k + 1] - cuts[k]);
  });

  std::uint64_t total = 0;
  for (const PackedChunk& chunk : chunks) {
    if (!chunk.error.empty()) return fail(error, chunk.error);
    total += 8 + chunk.stored.size();
  }
  if (total > 0x7FFFFFFFu) return fail(error, "data area exceeds 2 GiB");
  out->bytes.reserve(static_cast<std::size_t>(total));
  for (PackedChunk& chunk : chunks) {
    putWord(out->bytes, static_cast<std::uint32_t>(chunk.stored.size()));
    putWord(out->bytes, ArchiveChecksum(chunk.stored));
    out->bytes += chunk.stored;
    std::string().swap(chunk.stored);
  }
  out->checksum = ArchiveChecksum(out->bytes);
  out->chunkCount = chunkCount;
  out->contentSize = stream.size();
  return true;
}

bool splitDataArea(const std::string& dataArea, std::int64_t setupCapacity, std::int64_t volumeMaximum,
                   std::int32_t firstSequence, VolumeSplit* out, std::string* error) {
  *out = VolumeSplit();
  const std::int64_t size = static_cast<std::int64_t>(dataArea.size());
  const std::int64_t inSetup = setupCapacity < 0 ? size : std::min(size, setupCapacity);
  if (inSetup < size && volumeMaximum >= 0 && volumeMaximum <= 4)
    return fail(error, "volume size " + std::to_string(volumeMaximum) + " leaves no room for data");
  out->inSetup.assign(dataArea, 0, static_cast<std::size_t>(inSetup));
  const std::int64_t perVolume = volumeMaximum < 0 ? size : volumeMaximum - 4;
  std::int32_t sequence = firstSequence;
  for (std::int64_t at = inSetup; at < size; at += perVolume) {
    std::string volume;
    putWord(volume, static_cast<std::uint32_t>(sequence++));
    volume.append(dataArea, static_cast<std::size_t>(at), static_cast<std::size_t>(std::min(perVolume, size - at)));
    out->volumes.push_back(std::move(volume));
  }
  return true;
}

std::string volumeFileName(const std::string& baseName, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", number);
  return baseName + digits + ".ZOR";
}

}  // namespace builder
