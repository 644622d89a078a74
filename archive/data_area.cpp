#include "archive/data_area.h"

#include <cstring>

#include "archive/archive_state.h"
#include "archive/checksum.h"
#include "archive/chunk_prefetch.h"
#include "archive/data_area_errors.h"
#include "archive/record_walk.h"
#include "archive/settings.h"
#include "platform/ui.h"
#include "report/errors.h"
#include "report/ui_hooks.h"
#include "run/end_process.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"

DataAreaUi dataAreaUi;

namespace {

void progress(int percent) {
  if (dataAreaUi.setProgressPosition) dataAreaUi.setProgressPosition(percent);
}
void status(int number) {
  if (dataAreaUi.showStatus) dataAreaUi.showStatus(number);
}
void waitPhase() {
  if (dataAreaUi.waitPhaseDelay) dataAreaUi.waitPhaseDelay();
}
void pumpMessages() {
  if (dataAreaUi.pumpMessages) dataAreaUi.pumpMessages();
}

bool askOkCancel(const std::string& text, const std::string& caption) {
  if (dataAreaUi.askOkCancel) return dataAreaUi.askOkCancel(text, caption);
  return plat::messageBox(reportOwner(), text, caption, plat::kMbOkCancel | plat::kMbIconQuestion) == plat::kIdOk;
}

// Asks for the volume before another try; Cancel, once confirmed, ends the
// installation.
void askForVolume(int attempts, int volume, const std::string& path) {
  std::string text = attempts > 1 ? reportString(30) + "\r\n\r\n" : std::string();
  const char drive = DriveLetter(path);
  // Volume numbers count from 1: unsigned text, the one number form the stub has.
  text += fillPattern(fillPattern(reportString(26), 'd', std::to_string(static_cast<unsigned>(volume))), 'c',
                      drive ? std::string(1, drive) : std::string());
  if (!askOkCancel(text, reportString(27)) && reportQuestion(reportString(28), reportString(20))) endProcessCancelled();
}

// Opens volume `volume` until its sequence word is the expected one. The
// file is left open at its first data byte; its data length goes to *size.
void openVolume(int volume, const std::string& path, std::int32_t sequence, DiskFile* file, std::int64_t* size) {
  for (int attempts = 0;; ) {
    if (attempts > 0) askForVolume(attempts, volume, path);
    if (file->Open(path, kModeReadShared) != 0) {
      ++attempts;
      continue;
    }
    std::int32_t word = 0;
    *size = file->Size();
    if (*size > 4 && file->Read(&word, 4) && word == sequence) {
      *size -= 4;
      return;
    }
    file->Close();
    attempts = 2;
  }
}

// Fills [have, dataSize) of the buffer from volumes 2, 3, ...
int readVolumes(const DataAreaSource& source, std::int64_t have, ByteBuffer* buffer) {
  const std::int64_t dataSize = source.dataSize;
  std::int64_t missing = dataSize - have;
  std::int32_t sequence = source.volumeSequence;
  for (int volume = 2; missing > 0; ++volume) {
    progress(static_cast<int>(3 + ((dataSize - missing) * 17) / dataSize));
    const std::string path = JoinPath(source.volumeFolder, source.volumeBaseName + std::to_string(static_cast<unsigned>(volume)) + ".ZOR");
    DiskFile file;
    std::int64_t size = 0;
    openVolume(volume, path, sequence, &file, &size);
    ++sequence;
    // A volume never holds more than is still missing; should one do so,
    // its surplus is not read, so nothing lands outside the buffer.
    const std::int64_t n = size < missing ? size : missing;
    if (!file.Read(buffer->data() + (dataSize - missing), static_cast<std::int32_t>(n)))
      return kErrorVolumeRead;
    missing -= n;
  }
  return 0;
}

}  // namespace

int assembleDataAreaFrom(const DataAreaSource& source, AssembledDataArea* out) {
  const std::int64_t dataSize = source.dataSize < 0 ? 0 : source.dataSize;
  out->buffer.release();
  out->view = nullptr;
  out->size = static_cast<std::int32_t>(dataSize);
  std::int64_t have = 0;
  if (!source.fromFile) {
    have = source.imageHave < 0 ? 0 : source.imageHave;
    if (have >= dataSize) {
      out->view = source.image;
    } else {
      out->buffer.allocate(static_cast<std::size_t>(dataSize));
      if (have > 0) std::memcpy(out->buffer.data(), source.image, static_cast<std::size_t>(have));
    }
  } else {
    out->buffer.allocate(static_cast<std::size_t>(dataSize));
    // Bytes behind the data area in the file are not read: the buffer is
    // exactly DataSize long.
    have = source.fileHave < 0 ? 0 : (source.fileHave < dataSize ? source.fileHave : dataSize);
    if (have > 0 && !source.file->ReadAt(source.fileOffset, out->buffer.data(), static_cast<std::int32_t>(have)))
      return kDataReadFailed;
  }
  if (have < dataSize) {
    const int code = readVolumes(source, have, &out->buffer);
    if (code != 0) return code;
  }
  waitPhase();
  status(62);
  progress(21);
  if (ArchiveChecksum(out->data(), out->size) != source.dataChecksum) return kErrorDataChecksum;
  waitPhase();
  status(54);
  progress(25);
  return 0;
}

namespace {

// The run's chunks unpacked ahead. Never freed: its worker may still run
// when the process ends.
ChunkPrefetch* runChunks = nullptr;

}  // namespace

void BeginFirstChunkAhead() {
  const ArchiveLocation& where = archiveLocation;
  const std::int32_t size = archiveHeader.DataSize;
  std::int64_t imageEnd = archiveHeader.ImageArchiveSize;
  if (imageEnd > where.sectionRawSize) imageEnd = where.sectionRawSize;
  if (runChunks) runChunks->drop();
  if (settings.ReadDataFromFile != 0 || where.sectionBase == nullptr || size <= 0 ||
      imageEnd - where.dataStart < size)
    return;
  const ProductFlags& flags = settings.ProductFlags;
  if (!runChunks) runChunks = new ChunkPrefetch;
  runChunks->beginAt(ChunkFeeder(where.sectionBase + where.dataStart, size, flags.word2Has(kWord2TestDataChecksums),
                                 flags.word1Has(kWord1PackedData)));
}

AssembledDataArea assembleDataArea() {
  const ArchiveLocation& where = archiveLocation;
  DataAreaSource source;
  source.dataSize = archiveHeader.DataSize;
  source.dataChecksum = archiveHeader.DataChecksum;
  source.fromFile = settings.ReadDataFromFile != 0;
  // The image part ends with the archive bytes the section holds, and never
  // reaches past the section's raw data.
  std::int64_t imageEnd = archiveHeader.ImageArchiveSize;
  if (imageEnd > where.sectionRawSize) imageEnd = where.sectionRawSize;
  source.image = where.sectionBase + where.dataStart;
  source.imageHave = imageEnd - where.dataStart;
  source.file = &archiveLocation.ownFile;
  source.fileOffset = static_cast<std::int64_t>(where.sectionRawOffset) + where.dataStart;
  source.fileHave = where.ownFileSize - source.fileOffset;
  source.volumeFolder = ExecutableFolder();
  source.volumeBaseName = settings.VolumeBaseName;
  source.volumeSequence = settings.VolumeSequence;

  AssembledDataArea area;
  const int code = assembleDataAreaFrom(source, &area);
  if (code == kDataReadFailed) fatal("Error code 2: failed to read archive data");
  if (code != 0) reportCorrupt(code);
  return area;
}

namespace {

void beforeChunk(void*) { status(29); }

// The bar moves from 28 to 90 over the files; with thousands of files most
// records land on the percentage already shown, and moving the bar to where
// it stands only repaints it. Each file still lets the window handle its
// messages when its name is shown.
int shownPercent = -1;

void beforeRecord(void*, std::int64_t index, std::int64_t count) {
  if (dataAreaUi.restartPhaseTimer) dataAreaUi.restartPhaseTimer();
  const int percent = static_cast<int>(28 + (index * 62) / count);
  if (percent == shownPercent) return;
  shownPercent = percent;
  progress(percent);
}

void handOver(void* context, const FileRecord& record, const FileTarget& target) {
  const ExtractionContext& extraction = *static_cast<const ExtractionContext*>(context);
  if (extraction.takeFile) extraction.takeFile(record, target);
}

}  // namespace

int extractFilesFrom(const AssembledDataArea& area, const ExtractionContext& context) {
  shownPercent = -1;
  RecordWalk walk;
  walk.data = area.data();
  walk.size = area.size;
  walk.fileSizes = &context.fileSizes;
  walk.testChecksums = context.testChecksums;
  walk.packed = context.packed;
  walk.folders = &context.folders;
  walk.context = const_cast<ExtractionContext*>(&context);
  walk.beforeChunk = beforeChunk;
  walk.beforeRecord = beforeRecord;
  walk.betweenFields = pumpMessages;
  walk.onFile = handOver;
  ChunkPrefetch prefetch;
  walk.feedChunk = ChunkPrefetch::feedFrom;
  walk.feedContext = runChunks ? runChunks : &prefetch;
  const int code = walkFileRecords(walk);
  // Nothing of this area stays ahead for another.
  if (runChunks) runChunks->drop();
  if (dataAreaUi.showPendingStatus) dataAreaUi.showPendingStatus();
  return code;
}
