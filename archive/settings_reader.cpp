/*
 * Turns the unpacked settings block into a filled Settings record, or into the code of the first
 * check that failed. readSettings takes the fields in their stored order through a FieldReader,
 * and each read moves the one shared stream position, so the order of the statements is the file
 * format. The ReadActions steps run between the reads and build on each other: the product name is
 * settled before the defaults that use it, and the 64-bit bit before the folders are resolved. The
 * record lists and the language table have helpers of their own, and the end marker closes the
 * block.
 */
#include "archive/settings_reader.h"

#include <cstring>
#include <new>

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

// Two of these lists end with a marker text, the other three start with a count. Whatever was read
// before an error stays in the record.
int readRecordLists(FieldReader& in, Settings& s) {
  for (;;) {
    std::string pattern = in.text();
    if (pattern == kFileDeletionsEnd) break;
    // Tested before the record is added, so a full list may still be followed by its end marker.
    // The limit also ends the loop when the marker never comes.
    if (s.FileDeletions.size() >= kMaxFileDeletions) return kErrorFileDeletionCount;
    FileDeletion d;
    d.Pattern = std::move(pattern);
    d.Condition = in.number<std::uint8_t>();
    in.text(&d.Value);
    d.Flags = in.number<std::int32_t>();
    s.FileDeletions.push_back(std::move(d));
  }

  std::int32_t count = in.number<std::int32_t>();
  // The range is checked before resize, so a damaged count can neither wrap to a huge size nor ask
  // for more than the limit.
  if (count < 0 || count > kMaxRecordCount) return kErrorAssociationCount;
  s.FileAssociations.resize(static_cast<std::size_t>(count));
  for (FileAssociation& a : s.FileAssociations) {
    a.AssociationFlags = in.number<std::int32_t>();
    in.text(&a.Extension);
    in.text(&a.TypeName);
    in.text(&a.TypeDescription);
    in.text(&a.Verb);
    in.text(&a.VerbLabel);
    in.text(&a.Command);
    in.text(&a.Language);
    in.text(&a.Icon);
  }

  count = in.number<std::int32_t>();
  if (count < 0 || count > kMaxRecordCount) return kErrorShortcutCount;
  s.Shortcuts.resize(static_cast<std::size_t>(count));
  for (ShortcutRecord& r : s.Shortcuts) {
    in.text(&r.Target);
    in.text(&r.Name);
    in.text(&r.Icon);
    in.text(&r.Arguments);
    in.text(&r.WorkingFolder);
    r.OnDesktop = in.number<std::uint8_t>();
    r.InStartMenu = in.number<std::uint8_t>();
    r.InStartup = in.number<std::uint8_t>();
    in.text(&r.Folder);
    r.NoRemoval = in.number<std::uint8_t>();
    // Not stored in the block; set for every shortcut read from it.
    r.ExpandTarget = true;
  }

  in.text(&s.RootShortcutTarget);
  in.text(&s.RootShortcutName);

  count = in.number<std::int32_t>();
  if (count < 0 || count > kMaxRecordCount) return kErrorRegistryCount;
  s.RegistryEntries.resize(static_cast<std::size_t>(count));
  for (UninstallData& e : s.RegistryEntries) {
    in.text(&e.ValuePath);
    e.Type = in.number<std::uint8_t>();
    in.text(&e.Data);
  }

  for (;;) {
    std::string windowClass = in.text();
    if (windowClass == kAutoCloseEnd) break;
    AutoCloseEntry e;
    e.WindowClass = std::move(windowClass);
    in.text(&e.WindowTitle);
    e.Flags = in.number<std::uint8_t>();
    s.AutoClose.push_back(std::move(e));
    // Tested after adding, unlike the deletion list, so the record that breaks the limit is still
    // in the list when the error is returned.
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

  // One row per string and one column per language, filled row by row: with 2 languages the third
  // text read lands in row 1, column 0.
  table.LanguageStrings.resize(static_cast<std::size_t>(strings));
  for (std::vector<std::string>& row : table.LanguageStrings) {
    row.resize(static_cast<std::size_t>(languages));
    // A text cut off by the end of the block still counts as read. The next text then fails, or
    // the end marker does when it was the last one.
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
  // `out` must already hold a constructed Settings, since its destructor has just run. The actions
  // object is set up after this line because it keeps a reference to the new record.
  Settings& s = *new (out) Settings();
  FieldReader in{stream};
  ReadActions actions(context, out);

  // Read first because its bits decide which actions run and whether the master product and the
  // uninstaller patch are in the block at all.
  s.ProductFlags.value = in.number<std::uint64_t>();
  actions.afterFlags();
  in.text(&s.TaskbarText);
  in.text(&s.DisplayTitle);
  s.TitleSize = in.real();
  s.DialogPosition = in.number<std::int32_t>();
  actions.afterDialogPosition();

  // Covers the whole data, whatever the position. On a mismatch the actions above have already
  // taken effect, so the automatic mode option may be set even though the read fails.
  if (ArchiveChecksum(stream->data) != context.settingsCheck) return kErrorSettingsChecksum;

  s.PhaseDelay = in.number<std::uint16_t>();
  if (s.PhaseDelay > kMaxPhaseDelay) return kErrorPhaseDelay;
  s.ShortcutMode = in.number<std::uint8_t>();
  StoredTime& t = s.UninstallerTime;
  for (std::int32_t* field : {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second})
    *field = in.number<std::int32_t>();
  in.text(&s.Publisher);
  in.text(&s.ProductName);
  actions.afterProductName();
  in.text(&s.ProductDescription);
  actions.afterProductDescription();
  in.text(&s.SharedPath);
  actions.afterSharedPath();
  in.text(&s.ProductStartMenu);
  actions.afterProductStartMenu();
  in.text(&s.DisplayVersion);
  in.text(&s.DefaultInstallDir);
  actions.afterDefaultInstallDir();
  in.text(&s.ProductRegistry);

  s.BitmapSize = in.number<std::int32_t>();
  if (s.BitmapSize < 0 || s.BitmapSize > kMaxBitmapSize) return kErrorBitmapSize;
  s.StretchMode = in.number<std::int32_t>();
  std::int32_t count = in.number<std::int32_t>();
  if (count < 0 || count > kMaxTextPages) return kErrorLicenseCount;
  s.LicenseTexts = in.texts(count);
  count = in.number<std::int32_t>();
  if (count < 0 || count > kMaxTextPages) return kErrorReadmeCount;
  s.ReadmeTexts = in.texts(count);

  in.text(&s.UninstallSubdir);
  in.text(&s.VolumeBaseName);
  if (isBlankText(s.VolumeBaseName)) return kErrorVolumeBaseName;
  in.text(&s.UninstallerName);
  in.text(&s.UninstallKey);
  actions.afterUninstallKey();
  in.text(&s.InstallDirValue);

  s.TitleColor = in.number<std::int32_t>();
  s.TitleShadow = in.number<std::uint8_t>();
  s.TitlePosition = in.number<std::uint8_t>();
  in.text(&s.TitleFont);
  s.TopColor = in.number<std::int32_t>();
  s.BottomColor = in.number<std::int32_t>();
  s.MonoColor = s.TopColor == s.BottomColor;
  // For a length past the end this keeps the bytes that were there, while readCountedBytes below
  // empties its text.
  s.BackgroundPicture = in.bytes(in.number<std::int32_t>());

  s.SubtitlePosition = in.number<std::uint8_t>();
  // These four fields are in the block only for a nonzero position. Reading them regardless would
  // consume the bytes of the fields that follow.
  if (s.SubtitlePosition != 0) {
    s.SubtitleColor = in.number<std::int32_t>();
    s.SubtitleSize = in.real();
    in.text(&s.SubtitleText);
    in.text(&s.SubtitleFont);
  }
  if (s.ProductFlags.word1Has(kWord1RequireMasterProduct)) s.MasterProduct = in.text();

  in.text(&s.DesktopFolderName);
  // The result can be ignored for a length past the end: the position moves to the end, and a
  // later check, at the latest the end marker, fails.
  readCountedBytes(stream, &s.DesktopFolderIcon);
  in.text(&s.PreInstallBatch);
  in.text(&s.PostInstallBatch);
  in.text(&s.ExitBatch);
  in.text(&s.UninstallBatch1);
  in.text(&s.UninstallBatch2);
  // The size of the array is the number of bytes consumed, so changing it shifts every field
  // behind it.
  readRaw(stream, s.Reserved.data(), static_cast<std::int32_t>(s.Reserved.size()));
  s.ExcludedSystems = in.number<std::uint32_t>();
  s.ReadDataFromFile = in.number<std::uint8_t>();
  s.AdminRequirement = in.number<std::uint8_t>();
  in.text(&s.FinishOpenTarget);
  in.text(&s.FinishRunCommand);
  s.VolumeSequence = in.number<std::int32_t>();
  in.text(&s.WarnVersion);
  in.text(&s.Password);
  in.text(&s.MinimumInstalledVersion);
  in.text(&s.FirewallRules);

  if (s.ProductFlags.word1Has(kWord1UninstallSupport)) {
    const std::int32_t length = in.number<std::int32_t>();
    // With an ownFileSize of 5000 a length of 5001 is refused; with -1 only the sign is checked.
    if (length < 0 || (context.ownFileSize >= 0 && length > context.ownFileSize)) return kErrorUninstallerPatch;
    // No offset is stored after a zero length, so reading one would take the start of the deletion
    // list.
    if (length > 0) {
      s.UninstallerPatchOffset = in.number<std::int32_t>();
      s.UninstallerPatch = in.bytes(length);
    }
  }

  if (int error = readRecordLists(in, s)) return error;
  if (int error = readLanguageTable(in, actions, s.Languages)) return error;

  if (in.number<std::uint32_t>() != kSettingsEndMarker) return kErrorEndMarker;
  return kSettingsOk;
}
