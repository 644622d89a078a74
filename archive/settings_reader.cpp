#include "archive/settings_reader.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "archive/checksum.h"
#include "sg_core/paths.h"

namespace {

// Field readers. A short read leaves zeros or an empty text, which is what
// the format wants: the limits and the end marker catch a truncated block.
struct FieldReader {
  SettingsStream* stream;

  template <typename T>
  T number() {
    T value{};
    readNumber(stream, &value);
    return value;
  }
  double real() {
    std::uint64_t bits = number<std::uint64_t>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  std::string text() {
    std::string value;
    readText(stream, &value);
    return value;
  }
  // Straight into the field: assigning a returned text expands to a move
  // and a destructor at every one of the many text fields.
  void text(std::string* field) { readText(stream, field); }
  // raw(length) for a length read just before. A length beyond the end of
  // the block cannot be satisfied; the short read's outcome (everything up
  // to the end copied, the stream at its end) is produced without sizing a
  // buffer of that length.
  std::string bytes(std::int32_t length) {
    std::string value;
    if (length <= 0) return value;
    // With 10 bytes in the block, position 7 and length 5, the three bytes 7 to 9 are returned and
    // the position becomes 10.
    if (length > stream->remaining()) {
      if (stream->remaining() > 0) value.assign(stream->data, static_cast<std::size_t>(stream->position));
      stream->position = static_cast<std::int32_t>(stream->data.size());
      return value;
    }
    value.resize(static_cast<std::size_t>(length));
    readRaw(stream, &value[0], length);
    return value;
  }
  // Callers check `count` first: a negative one would turn into a huge size here and make reserve
  // throw.
  std::vector<std::string> texts(std::int32_t count) {
    std::vector<std::string> values;
    values.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) values.push_back(text());
    return values;
  }
};

// Every "<os>" (any letter case) replaced by `folder`.
std::string replaceOsPlaceholder(const std::string& text, const std::string& folder) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    // The scan goes on behind the placeholder in the source text, so an inserted folder is not
    // itself searched. "<OS>\Fonts" with the folder "C:\Windows" gives "C:\Windows\Fonts".
    if (i + 4 <= text.size() && EqualsIgnoringCase(text.substr(i, 4), "<os>")) {
      out += folder;
      i += 4;
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The defaults and system actions, each applied where it stands in the block.
class ReadActions {
 public:
  ReadActions(const SettingsReadContext& context, Settings* settings)
      : context_(context), settings_(*settings), enabled_(context.applyReadActions) {}

  void afterFlags() {
    // Copied even when the actions are off, and before afterProductDescription can clear the bit,
    // so the record still shows what the block asked for.
    settings_.Requested64Bit = settings_.ProductFlags.word2Has(kWord2Target64Bit);
    if (enabled_ && context_.automaticMode && settings_.ProductFlags.word1Has(kWord1AutomaticMode))
      *context_.automaticMode = true;
  }

  void afterDialogPosition() {
    if (enabled_ && env() && !settings_.ProductFlags.word1Has(kWord1NoBackgroundWindow))
      env()->createBackgroundWindow(settings_);
  }

  void afterProductName() {
    // A name that is already present wins. The later defaults read it through productName(), so
    // this has to come before them.
    if (enabled_ && context_.productName && context_.productName->empty())
      *context_.productName = settings_.ProductName;
  }

  void afterProductDescription() {
    if (!enabled_) return;
    if (settings_.ProductDescription.empty()) settings_.ProductDescription = productName();
    // Redirection is settled here so that the two folder defaults below see
    // the final 64-bit bit.
    if (env() && settings_.ProductFlags.word2Has(kWord2Target64Bit) && !env()->disableFsRedirection())
      settings_.ProductFlags.setWord2(kWord2Target64Bit, false);
  }

  void afterSharedPath() {
    if (!enabled_) return;
    std::string& path = settings_.SharedPath;
    // An empty path falls back to the publisher, or to the product name when the publisher is
    // blank. It is resolved to a full path only with uninstall support.
    if (path.empty()) path = isBlankText(settings_.Publisher) ? productName() : settings_.Publisher;
    if (env() && settings_.ProductFlags.word1Has(kWord1UninstallSupport))
      path = env()->resolveRelative(path, env()->sharedFolderBase(target64()));
  }

  void afterProductStartMenu() {
    if (!enabled_ || !settings_.ProductStartMenu.empty()) return;
    settings_.ProductStartMenu =
        settings_.Publisher.empty() ? productName() : settings_.Publisher + "\\" + productName();
  }

  void afterDefaultInstallDir() {
    if (!enabled_) return;
    std::string& dir = settings_.DefaultInstallDir;
    // An empty folder becomes the bare product name, without variable expansion. The last step
    // then places it under the install folder base, so "Editor" becomes a path such as "C:\Program
    // Files\Editor".
    if (dir.empty()) {
      dir = productName();
    } else if (env()) {
      dir = env()->expandFolderVariables(replaceOsPlaceholder(dir, env()->windowsFolder()));
    }
    // "<master>" is settled later from the master product; a text that
    // begins with "HKLM\" or "HKCU\" names a registry value holding the folder.
    if (env() && !EqualsIgnoringCase(dir, "<master>") && !startsWith(dir, "HKLM\\") && !startsWith(dir, "HKCU\\"))
      dir = env()->resolveRelative(dir, env()->installFolderBase(target64()));
  }

  void afterUninstallKey() {
    if (enabled_ && context_.uninstallName)
      *context_.uninstallName = isBlankText(settings_.UninstallKey) ? productName() : settings_.UninstallKey;
  }

  void normaliseLanguageText(std::string& text) {
    if (enabled_) normaliseLineBreaks(text);
  }

 private:
  SettingsEnvironment* env() const { return context_.environment; }
  bool target64() const { return settings_.ProductFlags.word2Has(kWord2Target64Bit); }
  // The product's name as the run uses it: /n, else ProductName.
  const std::string& productName() const {
    return context_.productName ? *context_.productName : settings_.ProductName;
  }

  const SettingsReadContext& context_;
  Settings& settings_;
  bool enabled_;
};

// A field of a record as the block stores it: a text up to a zero byte
// (kind kText) or a little-endian number as wide as the field (kind = its
// width; the installer and its tools run on little-endian machines only).
// One loop over such a table replaces a call sequence per field; the table's
// order is the block's order.
enum : std::uint8_t { kText = 0 };

// What follows a field before the next one is read: a read-time action, a
// limit, or a part of the block that is no plain field.
enum Then : std::uint8_t {
  kNext,
  kAfterFlags,
  kAfterDialogPosition,
  kPhaseDelayLimit,
  kAfterProductName,
  kAfterProductDescription,
  kAfterSharedPath,
  kAfterProductStartMenu,
  kAfterDefaultInstallDir,
  kBitmapSizeLimit,
  kTextPages,           // the license and readme texts
  kVolumeBaseNameCheck,
  kAfterUninstallKey,
  kBackgroundPicture,   // MonoColor, then the counted picture bytes
  kSubtitleAndMaster,   // the parts present only with a subtitle or a master product
  kDesktopFolderIcon,
  kReserved,
  kUninstallerPatch,
};

struct Field {
  std::uint16_t offset;
  std::uint8_t kind;
  Then then;
};

template <typename T>
constexpr std::uint8_t fieldKind() {
  static_assert(std::is_arithmetic<T>::value && sizeof(T) <= 8, "a text or a number of 1 to 8 bytes");
  return static_cast<std::uint8_t>(sizeof(T));
}
template <>
constexpr std::uint8_t fieldKind<std::string>() { return kText; }

// The records hold texts, so they are not standard-layout; their members'
// offsets are still fixed (no virtual bases), which is all the table needs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define VORLUNE_FIELD(Record, member, then) \
  Field { static_cast<std::uint16_t>(offsetof(Record, member)), fieldKind<decltype(Record::member)>(), then }
#define S(member) VORLUNE_FIELD(Settings, member, kNext)
#define S_THEN(member, then) VORLUNE_FIELD(Settings, member, then)

const Field kSettingsFields[] = {
    S_THEN(ProductFlags.value, kAfterFlags),
    S(TaskbarText), S(DisplayTitle), S(TitleSize),
    S_THEN(DialogPosition, kAfterDialogPosition),
    // The checksum covers the whole block; it is compared once the
    // background window (the owner of any damage report) exists.
    S_THEN(PhaseDelay, kPhaseDelayLimit),
    S(ShortcutMode),
    S(UninstallerTime.year), S(UninstallerTime.month), S(UninstallerTime.day),
    S(UninstallerTime.hour), S(UninstallerTime.minute), S(UninstallerTime.second),
    S(Publisher),
    S_THEN(ProductName, kAfterProductName),
    S_THEN(ProductDescription, kAfterProductDescription),
    S_THEN(SharedPath, kAfterSharedPath),
    S_THEN(ProductStartMenu, kAfterProductStartMenu),
    S(DisplayVersion),
    S_THEN(DefaultInstallDir, kAfterDefaultInstallDir),
    S(ProductRegistry),
    S_THEN(BitmapSize, kBitmapSizeLimit),
    S_THEN(StretchMode, kTextPages),
    S(UninstallSubdir),
    S_THEN(VolumeBaseName, kVolumeBaseNameCheck),
    S(UninstallerName),
    S_THEN(UninstallKey, kAfterUninstallKey),
    S(InstallDirValue),
    S(TitleColor), S(TitleShadow), S(TitlePosition), S(TitleFont), S(TopColor),
    S_THEN(BottomColor, kBackgroundPicture),
    S_THEN(SubtitlePosition, kSubtitleAndMaster),
    S_THEN(DesktopFolderName, kDesktopFolderIcon),
    S(PreInstallBatch), S(PostInstallBatch), S(ExitBatch), S(UninstallBatch1),
    S_THEN(UninstallBatch2, kReserved),
    S(ExcludedSystems), S(ReadDataFromFile), S(AdminRequirement),
    S(FinishOpenTarget), S(FinishRunCommand), S(VolumeSequence),
    S(WarnVersion), S(Password), S(MinimumInstalledVersion),
    S_THEN(FirewallRules, kUninstallerPatch),
};
// Present only when SubtitlePosition is not 0.
const Field kSubtitleFields[] = {S(SubtitleColor), S(SubtitleSize), S(SubtitleText), S(SubtitleFont)};
#undef S
#undef S_THEN

#define R(Record, member) VORLUNE_FIELD(Record, member, kNext)
// After the pattern, which is read first (it may be the list's end mark).
const Field kFileDeletionFields[] = {R(FileDeletion, Condition), R(FileDeletion, Value), R(FileDeletion, Flags)};
const Field kAssociationFields[] = {
    R(FileAssociation, AssociationFlags), R(FileAssociation, Extension), R(FileAssociation, TypeName),
    R(FileAssociation, TypeDescription),  R(FileAssociation, Verb),      R(FileAssociation, VerbLabel),
    R(FileAssociation, Command),          R(FileAssociation, Language),  R(FileAssociation, Icon),
};
const Field kShortcutFields[] = {
    R(ShortcutRecord, Target),    R(ShortcutRecord, Name),        R(ShortcutRecord, Icon),
    R(ShortcutRecord, Arguments), R(ShortcutRecord, WorkingFolder), R(ShortcutRecord, OnDesktop),
    R(ShortcutRecord, InStartMenu), R(ShortcutRecord, InStartup), R(ShortcutRecord, Folder),
    R(ShortcutRecord, NoRemoval),
};
const Field kRegistryEntryFields[] = {R(UninstallData, ValuePath), R(UninstallData, Type), R(UninstallData, Data)};
// After the window class, which is read first (it may be the list's end mark).
const Field kAutoCloseFields[] = {R(AutoCloseEntry, WindowTitle), R(AutoCloseEntry, Flags)};
#undef R
#undef VORLUNE_FIELD
#pragma GCC diagnostic pop

void readField(SettingsStream* stream, void* record, const Field& field) {
  char* at = static_cast<char*>(record) + field.offset;
  if (field.kind == kText) {
    readText(stream, reinterpret_cast<std::string*>(at));
  } else {
    // A short read zero-fills the rest, as a whole-number read would.
    stream->read(at, field.kind);
  }
}

void readFieldList(SettingsStream* stream, void* record, const Field* fields, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) readField(stream, record, fields[i]);
}

template <std::size_t N>
void readFields(SettingsStream* stream, void* record, const Field (&fields)[N]) {
  readFieldList(stream, record, fields, N);
}

// A count, then that many records; false when the count is outside 0..limit.
template <typename Record, std::size_t N>
bool readCountedRecords(FieldReader& in, std::vector<Record>& records, const Field (&fields)[N]) {
  const std::int32_t count = in.number<std::int32_t>();
  if (count < 0 || count > kMaxRecordCount) return false;
  // The record is fresh, so the list is empty: sizing a new one and taking
  // it spares the growth code that resize brings per record type.
  std::vector<Record>(static_cast<std::size_t>(count)).swap(records);
  for (Record& record : records) readFieldList(in.stream, &record, fields, N);
  return true;
}

int readRecordLists(FieldReader& in, Settings& s) {
  for (;;) {
    std::string pattern = in.text();
    if (pattern == kFileDeletionsEnd) break;
    if (s.FileDeletions.size() >= kMaxFileDeletions) return kErrorFileDeletionCount;
    FileDeletion d;
    d.Pattern = std::move(pattern);
    readFields(in.stream, &d, kFileDeletionFields);
    s.FileDeletions.push_back(std::move(d));
  }

  if (!readCountedRecords(in, s.FileAssociations, kAssociationFields)) return kErrorAssociationCount;
  if (!readCountedRecords(in, s.Shortcuts, kShortcutFields)) return kErrorShortcutCount;
  for (ShortcutRecord& r : s.Shortcuts) r.ExpandTarget = true;

  in.text(&s.RootShortcutTarget);
  in.text(&s.RootShortcutName);

  if (!readCountedRecords(in, s.RegistryEntries, kRegistryEntryFields)) return kErrorRegistryCount;

  for (;;) {
    std::string windowClass = in.text();
    if (windowClass == kAutoCloseEnd) break;
    AutoCloseEntry e;
    e.WindowClass = std::move(windowClass);
    readFields(in.stream, &e, kAutoCloseFields);
    // A copy, as the other appends of these entries: one growth routine for the type.
    s.AutoClose.push_back(e);
    if (s.AutoClose.size() > kMaxAutoClose) return kErrorAutoCloseCount;
  }
  return kSettingsOk;
}

int readLanguageTable(FieldReader& in, ReadActions& actions, LanguageTable& table) {
  const std::int32_t languages = in.number<std::uint8_t>();
  if (languages < 1 || languages > kMaxLanguageCount) return kErrorLanguageCount;
  const std::int32_t strings = in.number<std::int32_t>();
  if (strings < 1 || strings > kMaxStringCount) return kErrorStringCount;

  table.LanguageNames = in.texts(languages);
  table.currentLanguage = chooseInitialLanguage(table.LanguageNames);

  // Sized by construction, as the counted records are (the table is fresh).
  std::vector<std::vector<std::string>>(static_cast<std::size_t>(strings)).swap(table.LanguageStrings);
  for (std::vector<std::string>& row : table.LanguageStrings) {
    row.resize(static_cast<std::size_t>(languages));
    for (std::string& text : row) {
      // Past the end of the block every later text is empty and the end
      // marker reads as 0, so the outcome is already known; stopping here
      // spares filling a table of up to two million empty texts.
      if (!readText(in.stream, &text)) return kErrorEndMarker;
      actions.normaliseLanguageText(text);
    }
  }
  return kSettingsOk;
}

// The step that follows a field of the main table; kSettingsOk to go on.
int afterField(Then then, FieldReader& in, const SettingsReadContext& context, ReadActions& actions, Settings& s) {
  switch (then) {
    case kNext: break;
    case kAfterFlags: actions.afterFlags(); break;
    case kAfterDialogPosition:
      actions.afterDialogPosition();
      if (ArchiveChecksum(in.stream->data) != context.settingsCheck) return kErrorSettingsChecksum;
      break;
    case kPhaseDelayLimit:
      if (s.PhaseDelay > kMaxPhaseDelay) return kErrorPhaseDelay;
      break;
    case kAfterProductName: actions.afterProductName(); break;
    case kAfterProductDescription: actions.afterProductDescription(); break;
    case kAfterSharedPath: actions.afterSharedPath(); break;
    case kAfterProductStartMenu: actions.afterProductStartMenu(); break;
    case kAfterDefaultInstallDir: actions.afterDefaultInstallDir(); break;
    case kBitmapSizeLimit:
      if (s.BitmapSize < 0 || s.BitmapSize > kMaxBitmapSize) return kErrorBitmapSize;
      break;
    case kTextPages: {
      std::int32_t count = in.number<std::int32_t>();
      if (count < 0 || count > kMaxTextPages) return kErrorLicenseCount;
      s.LicenseTexts = in.texts(count);
      count = in.number<std::int32_t>();
      if (count < 0 || count > kMaxTextPages) return kErrorReadmeCount;
      s.ReadmeTexts = in.texts(count);
      break;
    }
    case kVolumeBaseNameCheck:
      if (isBlankText(s.VolumeBaseName)) return kErrorVolumeBaseName;
      break;
    case kAfterUninstallKey: actions.afterUninstallKey(); break;
    case kBackgroundPicture:
      s.MonoColor = s.TopColor == s.BottomColor;
      s.BackgroundPicture = in.bytes(in.number<std::int32_t>());
      break;
    case kSubtitleAndMaster:
      if (s.SubtitlePosition != 0) readFields(in.stream, &s, kSubtitleFields);
      if (s.ProductFlags.word1Has(kWord1RequireMasterProduct)) in.text(&s.MasterProduct);
      break;
    case kDesktopFolderIcon: readCountedBytes(in.stream, &s.DesktopFolderIcon); break;
    case kReserved: readRaw(in.stream, s.Reserved.data(), static_cast<std::int32_t>(s.Reserved.size())); break;
    case kUninstallerPatch:
      if (s.ProductFlags.word1Has(kWord1UninstallSupport)) {
        const std::int32_t length = in.number<std::int32_t>();
        if (length < 0 || (context.ownFileSize >= 0 && length > context.ownFileSize)) return kErrorUninstallerPatch;
        if (length > 0) {
          s.UninstallerPatchOffset = in.number<std::int32_t>();
          s.UninstallerPatch = in.bytes(length);
        }
      }
      break;
  }
  return kSettingsOk;
}

}  // namespace

bool isBlankText(const std::string& text) {
  for (char c : text)
    if (c != ' ' && c != '\r' && c != '\n' && c != '\t') return false;
  return true;
}

int readSettings(SettingsStream* stream, const SettingsReadContext& context, Settings* out) {
  // Reset in place: assigning a fresh record expands to a move of every one
  // of its texts and lists (several kilobytes of code for one statement).
  out->~Settings();
  Settings& s = *new (out) Settings();
  FieldReader in{stream};
  ReadActions actions(context, out);

  for (const Field& field : kSettingsFields) {
    readField(stream, &s, field);
    if (int error = afterField(field.then, in, context, actions, s)) return error;
  }

  if (int error = readRecordLists(in, s)) return error;
  if (int error = readLanguageTable(in, actions, s.Languages)) return error;

  if (in.number<std::uint32_t>() != kSettingsEndMarker) return kErrorEndMarker;
  return kSettingsOk;
}
