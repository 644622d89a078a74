/*
 * Describes a setup by reading it in the installer's order and printing every stage before judging
 * it, so a damaged setup still shows what was read up to the fault. FieldPrinter writes the fields
 * as text lines or JSON members straight into `out`. Once the JSON object is open, each exit goes
 * through `finish`, which closes it. The later stages need the earlier ones: the settings say how
 * to collect the data area, and the file list comes from walking that area.
 */
#include "builder/setup_inspector.h"

#include <cinttypes>
#include <cstdio>

#include "archive/archive_cursor.h"
#include "archive/checksum.h"
#include "archive/descramble.h"
#include "archive/header.h"
#include "archive/image_reader.h"
#include "archive/pe_section.h"
#include "archive/settings_reader.h"
#include "archive/settings_stream.h"
#include "archive/unpack.h"
#include "builder/archive_writer.h"
#include "builder/inspect_files.h"
#include "builder/inspect_settings.h"
#include "builder/setup_data.h"

namespace builder {

namespace {

// Collects "name: value" pairs and prints them as text lines or JSON members.
class FieldPrinter {
 public:
  // Keeps a pointer to the caller's string and appends to it, so other code may write to the same
  // string between fields.
  FieldPrinter(bool json, std::string* out) : json_(json), out_(out) {}

  void number(const char* name, std::int64_t v) { field(name, std::to_string(v)); }
  // JSON has no hexadecimal numbers, so 255 prints as 0x000000FF in text but as 255 in JSON.
  void hex(const char* name, std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08" PRIX32, v);
    field(name, json_ ? std::to_string(v) : std::string(buf));
  }
  void text(const char* name, const std::string& v) { field(name, json_ ? quote(v) : v); }
  // The value goes out as it is. In JSON mode the caller must pass a complete JSON value, such as
  // true, an array or an object.
  void raw(const char* name, const std::string& v) { field(name, v); }

 private:
  // Puts a backslash before each double quote and backslash, so C:\x becomes "C:\\x".
  static std::string quote(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
      if (c == '"' || c == '\\') q += '\\';
      q += c;
    }
    return q + "\"";
  }
  // In JSON the comma is written ahead of each member except the first, never behind one. The
  // object can therefore be closed after any field, which the early exits rely on.
  void field(const char* name, const std::string& value) {
    if (json_) {
      *out_ += first_ ? "\n  " : ",\n  ";
      *out_ += quote(name) + ": " + value;
    } else {
      *out_ += std::string(name) + ": " + value + "\n";
    }
    first_ = false;
  }

  bool json_;
  std::string* out_;
  bool first_ = true;
};

std::string corrupt(int code) { return "the setup is damaged (error code " + std::to_string(code) + ")"; }

}  // namespace

bool inspectSetup(const std::string& bytes, const std::string& volumeFolder, bool json, std::string* out,
                  std::string* error) {
  MemoryImageReader file(bytes.data(), bytes.size());
  SetupSection section;
  const int found = findSetupSection(&file, &section);
  // The failures up to here return directly and leave `out` untouched, since no brace has been
  // opened yet.
  if (found == kNoSetupSection) {
    *error = "no .setup section: this executable carries no setup archive";
    return false;
  }
  if (found != 0) {
    *error = corrupt(found);
    return false;
  }

  if (json) *out += "{";
  FieldPrinter p(json, out);
  p.number("SectionIndex", section.setupSectionIndex);
  p.number("SectionCount", section.sectionCount);
  p.hex("SectionVirtualAddress", section.virtualAddress);
  p.number("SectionRawOffset", section.sectionRawOffset);
  p.number("SectionRawSize", section.sectionRawSize);

  // Closes the JSON object and passes the verdict through. A return below that skipped it would
  // leave the object open.
  auto finish = [&](bool ok) {
    if (json) *out += "\n}\n";
    return ok;
  };

  // A copy cut short would still show a matching image checksum (it covers
  // the bytes before the section), so the truncation is reported first.
  if (const std::string cut = truncationProblem(bytes.size(), section); !cut.empty()) {
    *error = cut;
    return finish(false);
  }
  const std::uint64_t rawOffset = static_cast<std::uint32_t>(section.sectionRawOffset);
  const std::uint64_t rawSize = static_cast<std::uint32_t>(section.sectionRawSize);
  ArchiveCursor cursor(reinterpret_cast<const std::uint8_t*>(bytes.data()) + rawOffset,
                       static_cast<std::size_t>(rawSize));
  ArchiveHeader h;
  std::string settings;
  const HeaderCheck check = readArchiveHeader(&cursor, &h, &settings);
  // The cursor now stands behind the header and the settings block, which is where the data area
  // starts.
  const std::int64_t dataStart = static_cast<std::int64_t>(cursor.offset());
  // Magic and version are printed before the check is looked at, so a setup of another format
  // version still shows both.
  p.hex("ArchiveMagic", h.ArchiveMagic);
  p.number("FormatVersion", h.FormatVersion);
  if (check.kind == HeaderCheck::kVersionMismatch) {
    *error = versionMismatchText(check.version, "Vorlune Setup");
    return finish(false);
  }
  p.number("SettingsPackedSize", h.SettingsPackedSize);
  p.hex("SettingsCheck", h.SettingsCheck);
  p.hex("ImageChecksum", h.ImageChecksum);
  // The sum runs from kImageChecksumStart up to the section. If the section starts no later than
  // that, there is nothing to sum and the seed stands; the test also keeps the unsigned
  // subtraction from wrapping.
  const std::uint32_t imageSum =
      rawOffset > kImageChecksumStart
          ? ArchiveChecksum(bytes.data() + kImageChecksumStart, static_cast<std::int64_t>(rawOffset - kImageChecksumStart))
          : ChecksumSeed;
  // A mismatch is only shown as a field; it does not end the inspection or make it fail.
  p.raw("ImageChecksumMatches", imageSum == h.ImageChecksum ? "true" : "false");
  p.number("ImageArchiveSize", h.ImageArchiveSize);
  p.number("FileCount", h.FileCount);
  p.number("DataSize", h.DataSize);
  p.hex("DataChecksum", h.DataChecksum);
  std::string sizes;
  for (std::size_t i = 0; i < h.FileSizes.size(); ++i) sizes += (i ? ", " : "") + std::to_string(h.FileSizes[i]);
  p.raw("FileSizes", "[" + sizes + "]");
  // Other header faults are reported only now, after the fields have been printed, so the values
  // can be examined.
  if (!check.ok()) {
    *error = corrupt(check.code);
    return finish(false);
  }

  // Descrambling has to come first, because unpackBlock expects the packed bytes in their plain
  // form. Both work in place on the same string.
  descramble(&settings, h.SettingsCheck);
  if (!unpackBlock(&settings)) {
    *error = corrupt(47);
    return finish(false);
  }
  // Printed after unpacking, so this is the size of the plain block, to compare with
  // SettingsPackedSize above.
  p.number("SettingsUnpackedSize", static_cast<std::int64_t>(settings.size()));
  SettingsStream stream(settings);
  SettingsReadContext context;
  context.settingsCheck = h.SettingsCheck;
  context.ownFileSize = static_cast<std::int64_t>(bytes.size());
  context.applyReadActions = false;
  Settings record;
  // The result is kept and tested only after printing, so fields read before an error still
  // appear.
  const int code = readSettings(&stream, context, &record);
  std::string printed;
  printSettings(record, json, printed);
  // The printed object ends in line breaks or blanks; they are trimmed so that the next member's
  // comma follows its brace directly.
  if (json) {
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == ' ')) printed.pop_back();
    p.raw("Settings", printed);
  } else {
    *out += "Settings:\n" + printed;
  }
  if (code != kSettingsOk) {
    *error = corrupt(code);
    return finish(false);
  }

  const ArchivePlace place{rawOffset, rawSize, dataStart};
  std::string area;
  // Without a complete and matching data area there is no file list, but the header and settings
  // printed so far remain.
  if (!collectDataArea(bytes, place, h, record, volumeFolder, &area, error)) {
    *error = "files not listed: " + *error;
    return finish(false);
  }
  std::vector<ListedFile> files;
  // Files are gathered first and printed afterwards, because the text form puts their number ahead
  // of the list.
  const int walked = walkSetupFiles(area, h, record, [&](const FileRecord& r, const std::string& target) {
    files.push_back({r, r.size, target});
  });
  std::string listed;
  // Runs even if the walk stopped early, so the records before a damaged one are listed; the
  // walk's code is reported after that.
  printFileList(files, json, listed);
  if (json) {
    while (!listed.empty() && listed.back() == '\n') listed.pop_back();
    p.raw("Files", listed);
  } else {
    *out += "Files: " + std::to_string(files.size()) + "\n" + listed;
  }
  if (walked != 0) {
    *error = corrupt(walked);
    return finish(false);
  }
  return finish(true);
}

}  // namespace builder
