// Writing the data area: file records cut into chunks, the chunks packed in
// parallel, and the finished area split over the setup and its volumes.
//
// The data area is a sequence of chunks, each an i32 length L, the u32
// ArchiveChecksum of its L stored bytes, and the stored bytes: a packed
// block when the product's packed-data flag (flag word 1 bit 0x20) is set,
// else the plain content. Concatenated, the chunk contents are the record
// stream: per file an i32 record length and the record bytes. A record may
// run on into the next chunk; its length word never does, because the
// installer looks for a length word only in the chunk it is reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/file_record.h"
#include "builder/encoder.h"

namespace builder {

// One file to install: every record field (FileChecksum is computed, the
// value given is ignored) and the file's bytes: in memory, or read from
// `path` while the data area is packed, so that only the chunks being
// packed are held, not the product.
struct InputFile : FileRecordFields {
  std::string bytes;        // the content when `path` is empty
  std::string path;         // else the file to read it from ...
  std::uint64_t size = 0;   // ... and its size, checked again as it is read
};

std::uint64_t inputFileSize(const InputFile& file);
// False with a message when a file is outside the format's limits (a file
// above 0x40000000 bytes, an empty FileName, a zero byte inside a text).
bool checkInputFile(const InputFile& file, std::string* error);

// Content bytes per chunk before packing; see docs/data-area.md for why.
constexpr std::size_t kDefaultChunkSize = 32u << 20;

struct DataAreaOptions {
  // Pack every chunk. The flag is one for the whole archive, so the caller
  // must set flag word 1 bit 0x20 (kWord1PackedData) to the same value.
  bool packed = true;
  PackLevel level = PackLevel::Default;
  std::size_t chunkSize = kDefaultChunkSize;  // content bytes per chunk (>= 16)
  int jobs = 0;                               // packing threads; 0 = one per core
  // Called as packing goes on, from the packing threads (one call at a
  // time): record-stream bytes packed so far, and of how many.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

struct DataArea {
  std::string bytes;                   // the whole data area (DataSize bytes)
  std::vector<std::int32_t> fileSizes; // the header's FileSizes, in record order
  std::uint32_t checksum = 0;          // DataChecksum: ArchiveChecksum of `bytes`
  std::size_t chunkCount = 0;
  std::uint64_t contentSize = 0;       // record-stream bytes before packing
};

// Builds the data area of `files` in the given order. Every packed chunk is
// decoded again and compared before it is used. False with a message when a
// file or record is outside the format's limits (see checkInputFile, or an
// area beyond 2 GiB), a file cannot be read or a chunk fails its check.
//
// Memory: besides the result, at most packWindow(jobs, chunkSize) chunks
// are in memory at once, each with its content and its match index:
// packChunkMemory(chunkSize) bytes per chunk (docs/data-area.md).
bool buildDataArea(const std::vector<InputFile>& files, const DataAreaOptions& options, DataArea* out,
                   std::string* error);

// Chunks open at once for `jobs` packing threads (0 = one per core).
std::size_t packWindow(int jobs, std::size_t chunkSize);
// Bytes one open chunk of `chunkSize` content bytes takes while packed.
std::uint64_t packChunkMemory(std::size_t chunkSize);

// The bytes of one file record (without its length word), as the installer
// reads it. Exposed for tests and for tools that build areas by hand.
std::string encodeFileRecord(const FileRecordFields& fields, const std::string& bytes);
// The record's parts before and after the file's bytes.
std::string encodeRecordHead(const FileRecordFields& fields);
std::string encodeRecordTail(const FileRecordFields& fields, std::uint32_t fileChecksum);

// The data area split over the setup and its external volumes.
struct VolumeSplit {
  std::string inSetup;               // the part carried by the setup itself
  std::vector<std::string> volumes;  // volume files 2, 3, ...: sequence word + bytes
};

// Splits `dataArea`: at most `setupCapacity` bytes stay in the setup (< 0:
// no limit, everything stays), and each volume file holds at most
// `volumeMaximum` bytes including its 4-byte sequence word (< 0: no limit).
// Volume number k (k >= 2) carries the sequence word firstSequence + k - 2,
// the settings' VolumeSequence being firstSequence. False with a message
// when volumeMaximum leaves no room for data (5 bytes or less). The area is
// taken by value: moved in, its start becomes the setup's part uncopied.
bool splitDataArea(std::string dataArea, std::int64_t setupCapacity, std::int64_t volumeMaximum,
                   std::int32_t firstSequence, VolumeSplit* out, std::string* error);

// "<base><number>.ZOR", the name the installer looks for beside itself.
std::string volumeFileName(const std::string& baseName, int number);

}  // namespace builder
