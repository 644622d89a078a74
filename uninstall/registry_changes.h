// The registry changes an installation made outside the product's own keys
// (the author's registry entries with a full key path, font registrations
// that were there before): what each value held before, which keys the
// installation created. The uninstall record carries them in its value
// RegistryChanges (one line each, CR LF), and the uninstaller puts back
// exactly what was there.
#pragma once

#include <string>
#include <vector>

#include "actions/registry_key.h"
#include "platform/types.h"

// The record value of the lines; absent when there are none (inline: one
// copy of the text for all the files that use it).
inline constexpr char kRegistryChangesValue[] = "RegistryChanges";

struct RegistryChange {
  enum Kind { kValue, kCreatedKey, kFontFile };
  Kind kind = kValue;
  plat::KeyHandle root = 0;
  std::string key;      // below the root
  std::string name;     // the value's name; the file name for kFontFile
  RegistryValue before; // kValue: what the value was before the installation
  bool operator==(const RegistryChange& o) const {
    return kind == o.kind && root == o.root && key == o.key && name == o.name && before == o.before;
  }
};

// A field of bytes as the lines write it ("x" and two hex digits per byte),
// and back; false for a field that is not one.
std::string HexField(const std::string& bytes);
bool ParseHexField(const std::string& field, std::string* out);

// One line, without its line break. Names and data are hex, so that no byte
// of them can break the line.
//   value HKLM x<key> x<name> -               (there was no such value)
//   value HKLM x<key> x<name> <type> x<data>  (its type and data before)
//   key HKLM x<key>                           (created by the installation)
//   fontfile x<file name>                     (a font file of ours whose
//                                              registration was another's)
std::string registryChangeLine(const RegistryChange& change);
// False for a line that is not one of these (it is then ignored).
bool parseRegistryChange(const std::string& line, RegistryChange* out);

// The lines (each with CR LF) of this installation. A reinstallation starts
// from the earlier record's lines, so that what was there before the first
// installation is what the uninstaller restores.
extern std::string registryChangeLines;
// The lines of a record value's text (CR LF, or either alone, between them).
std::vector<std::string> registryChangeList(const std::string& text);
// Starts registryChangeLines from an earlier record's value.
void continueRegistryChanges(const std::string& earlierText);

// Records the state of root\key\name before the installation writes it;
// a value already recorded keeps its first state.
void recordValueBefore(plat::KeyHandle root, const std::string& key, const std::string& name,
                       const RegistryValue& before);
// Records a key the installation created (once).
void recordCreatedKey(plat::KeyHandle root, const std::string& key);
// Records a font file of ours registered under another's name.
void recordFontFile(const std::string& fileName);
// Opens or creates root\subKey like RegistryKey::open, recording every key
// on the way that did not exist before.
int openRecordingCreatedKeys(RegistryKey& key, plat::KeyHandle root, const std::string& subKey,
                             std::uint32_t access);

// The uninstaller's side: undoes the changes in reverse order. Values get
// their type and exact data back (or go, when there was none), created
// keys go when they are empty, listed font files are unloaded and deleted.
// Lines whose key path is empty or has empty parts are refused (and
// dropped). Returns the lines that could not be undone (a value that could
// not be written, a key or file that could not be deleted, a created key
// that still holds one of those), in their order, for a later run to try
// again; `fontRemoved` (may be null) is set when a font file was handled.
std::vector<std::string> undoRegistryChanges(const std::vector<std::string>& lines, bool* fontRemoved = nullptr);
