// The data area at run time: assembled from the executable and its external
// volumes, verified, then cut into chunks and file records whose files are
// handed to the file rules one by one.
//
// Every damage found ends the run through the corrupt-installer report with
// the numbers of archive/data_area_errors.h; a missing or wrong volume is
// never an error: the user is asked again until the right file is there or
// the installation is cancelled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/file_record.h"
#include "archive/target_path.h"
#include "sg_core/byte_buffer.h"
#include "sg_core/disk_file.h"

// The complete data area: a view of the mapped image when the image holds
// all of it, else a buffer of its own (DataSize may be close to 2 GiB).
struct AssembledDataArea {
  ByteBuffer buffer;
  const std::uint8_t* view = nullptr;  // set when the bytes are not in buffer
  std::int32_t size = 0;

  const std::uint8_t* data() const { return view ? view : buffer.data(); }
};

// What the data area needs from the user interface and the installation
// sequence; set by their owners at start-up. A null entry leaves its step
// out, except askOkCancel, which falls back to a plain question box.
struct DataAreaUi {
  void (*setProgressPosition)(int percent) = nullptr;
  // Restarts the phase timer and shows language string `number` as the status.
  void (*showStatus)(int number) = nullptr;
  void (*restartPhaseTimer)() = nullptr;
  void (*waitPhaseDelay)() = nullptr;
  void (*pumpMessages)() = nullptr;
  // Shows the file's status line that the progress window held back, once
  // the last file is handed over.
  void (*showPendingStatus)() = nullptr;
  bool (*askOkCancel)(const std::string& text, const std::string& caption) = nullptr;
};
extern DataAreaUi dataAreaUi;

// Where the bytes of one installation's data area are found.
struct DataAreaSource {
  std::int32_t dataSize = 0;
  std::uint32_t dataChecksum = 0;
  bool fromFile = false;  // ReadDataFromFile
  // Image mode: the bytes behind the settings in the mapped section.
  const std::uint8_t* image = nullptr;
  std::int64_t imageHave = 0;
  // File mode: the executable, and where the data area starts in it.
  DiskFile* file = nullptr;
  std::int64_t fileOffset = 0;
  std::int64_t fileHave = 0;
  // External volumes "<volumeBaseName><n>.ZOR" in volumeFolder, from n = 2.
  std::string volumeFolder;
  std::string volumeBaseName;
  std::int32_t volumeSequence = 0;  // the first volume's sequence word
};

// Result of assembleDataAreaFrom that is not an archive error number: the
// executable's own bytes could not be read ("Error code 2").
constexpr int kDataReadFailed = -2;

// Assembles and verifies the data area. 0 on success, kDataReadFailed,
// 50 (a volume cannot be read) or 55 (wrong DataChecksum).
int assembleDataAreaFrom(const DataAreaSource& source, AssembledDataArea* out);

// The same for this run: the running executable, its header and settings.
// Ends the process on failure.
AssembledDataArea assembleDataArea();

// What the extraction needs besides the data area.
struct ExtractionContext {
  std::vector<std::int32_t> fileSizes;  // FileSizes; FileCount is its size
  bool testChecksums = false;           // flag word 2 bit 0x1
  bool packed = false;                  // flag word 1 bit 0x20
  TargetFolders folders;
  // Receives each file in turn, with its target; none skips the files.
  bool (*takeFile)(const FileRecord& record, const FileTarget& target) = nullptr;
};

// Begins unpacking the first chunk of this run's data area on a worker
// thread, so that it is ready when the extraction begins (the work's first
// windows and checks take longer than that). Only where the whole area lies
// in the mapped image: nothing is read and nothing shown, and the chunk is
// taken only by an extraction of that same area.
void BeginFirstChunkAhead();

// Cuts the area into records and hands each file over. 0 when every file
// was processed and nothing is left over, else the first error number.
int extractFilesFrom(const AssembledDataArea& area, const ExtractionContext& context);
