/*
 * Unpacks a setup into a folder in two phases. First the section, header, settings and complete
 * data area are read and checked, each step relying on the one before, and a failure there ends
 * the run before the target folder is created. Then walkSetupFiles calls writeFile once per
 * record; it writes the file or notes a refusal in the result, and the refusals are turned into a
 * failure only after the walk.
 */
#include "builder/setup_extract.h"

#include <filesystem>
#include <system_error>

#include "archive/archive_cursor.h"
#include "archive/descramble.h"
#include "archive/header.h"
#include "archive/image_reader.h"
#include "archive/pe_section.h"
#include "archive/settings_reader.h"
#include "archive/settings_stream.h"
#include "archive/unpack.h"
#include "builder/ansi_text.h"
#include "builder/extraction_path.h"
#include "builder/file_io.h"
#include "builder/host_files.h"
#include "builder/setup_data.h"

namespace builder {

namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

std::string corrupt(int code) { return "the setup is damaged (error code " + std::to_string(code) + ")"; }

// What writeFile needs from call to call. The result belongs to the caller of extractSetup and is
// added to, not cleared.
struct Extraction {
  std::string folder;
  ExtractionResult* result;
};

// Returns nothing on purpose: a refusal is recorded and the walk carries on with the next record.
void writeFile(Extraction& x, const FileRecord& record, const std::string& path) {
  std::vector<std::string> parts;
  std::string reason;
  // The target is split and judged before anything is written; only the resulting parts, never the
  // raw path, go to writeFileBelow.
  if (!extractionParts(path, &parts, &reason)) {
    x.result->refused.push_back({record.FileName, path, reason});
    return;
  }
  // Names in the setup are code page 1252; names on this side are UTF-8.
  for (std::string& part : parts) part = ansiToUtf8(part);
  // The explicit size keeps zero bytes in the content, which a plain char pointer would end at.
  if (!writeFileBelow(x.folder, parts, std::string(reinterpret_cast<const char*>(record.bytes), record.size),
                      &reason)) {
    x.result->refused.push_back({record.FileName, path, reason});
    return;
  }
  // Reached only after a successful write, so a refused file does not appear in the listing.
  x.result->listing += ansiToUtf8(path) + "  " + std::to_string(record.size) + " bytes\n";
}

}  // namespace

bool extractSetup(const std::string& setupPath, const std::string& folder, ExtractionResult* result,
                  std::string* error) {
  std::string bytes;
  if (!readWholeFile(setupPath, &bytes, error)) return false;
  MemoryImageReader file(bytes.data(), bytes.size());
  SetupSection section;
  const int found = findSetupSection(&file, &section);
  // An executable without the section gets its own message; other nonzero results are reported as
  // damage with their code.
  if (found == kNoSetupSection) return fail(error, "no .setup section: this executable carries no setup archive");
  if (found != 0) return fail(error, corrupt(found));
  const std::uint64_t rawOffset = static_cast<std::uint32_t>(section.sectionRawOffset);
  // Must come before the cursor is set up: it establishes that offset plus size lies within
  // `bytes`, and both the section pointer and the cursor's length depend on that.
  if (const std::string cut = truncationProblem(bytes.size(), section); !cut.empty()) return fail(error, cut);
  const std::uint64_t rawSize = static_cast<std::uint32_t>(section.sectionRawSize);
  const std::uint8_t* sectionBase = reinterpret_cast<const std::uint8_t*>(bytes.data()) + rawOffset;
  ArchiveCursor cursor(sectionBase, static_cast<std::size_t>(rawSize));
  ArchiveHeader header;
  std::string block;
  const HeaderCheck check = readArchiveHeader(&cursor, &header, &block);
  if (!check.ok()) return fail(error, check.kind == HeaderCheck::kCorrupt ? corrupt(check.code) : "newer format");
  // Reading the header has moved the cursor past header and settings, so its offset is where the
  // data area begins.
  const ArchivePlace place{rawOffset, rawSize, static_cast<std::int64_t>(cursor.offset())};

  // The block is stored packed and then scrambled, so it is undone in reverse, with the header's
  // SettingsCheck as the key.
  descramble(&block, header.SettingsCheck);
  if (!unpackBlock(&block)) return fail(error, corrupt(47));
  SettingsStream stream(block);
  SettingsReadContext context;
  context.settingsCheck = header.SettingsCheck;
  context.ownFileSize = static_cast<std::int64_t>(bytes.size());
  context.applyReadActions = false;
  Settings settings;
  const int code = readSettings(&stream, context, &settings);
  if (code != kSettingsOk) return fail(error, corrupt(code));

  std::string area;
  if (!collectDataArea(bytes, place, header, settings, utf8Path(hostPath(setupPath).parent_path()), &area, error))
    return false;
  // The folder is the user's own choice, so it is made as named (links and all).
  std::error_code made;
  // A folder that already exists is no error, so extracting into it goes ahead.
  fs::create_directories(hostPath(folder), made);
  if (made) return fail(error, "cannot create the folder " + folder + ": " + made.message());
  Extraction extraction{folder, result};
  const int walked = walkSetupFiles(area, header, settings, [&](const FileRecord& record, const std::string& target) {
    writeFile(extraction, record, target);
  });
  // A damaged record outranks refusals: its code is reported even if files were refused before it,
  // and those stay listed in the result.
  if (walked != 0) return fail(error, corrupt(walked));
  // The total is the number of sizes in the header, so two refusals in a setup of ten read "2 of
  // 10 files were not extracted".
  if (!result->refused.empty())
    return fail(error, std::to_string(result->refused.size()) + " of " + std::to_string(header.FileSizes.size()) +
                           " files were not extracted");
  return true;
}

}  // namespace builder
