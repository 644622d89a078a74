// Writing the settings block: the exact inverse of readSettings.
//
// The writer stores a Settings record field by field in the block's order,
// the conditional fields only where the reader expects them. It refuses a
// record the reader could not give back: a text with a zero byte in it, a
// list entry equal to its list's terminator, counts above the limits, a
// blank VolumeBaseName, and values of conditional fields whose condition is
// off (they would be dropped without a word).
//
// Fields the reader derives rather than reads (MonoColor, Requested64Bit,
// ShortcutRecord::ExpandTarget, the current language) are not stored.
#pragma once

#include <string>

#include "archive/settings.h"

// Appends the unpacked block for `settings` to `block`. On failure returns
// false, leaves `block` as it was and describes the first problem in
// `error` (field name first, e.g. "FileDeletions[3].Pattern: ...").
bool writeSettings(const Settings& settings, std::string* block, std::string* error);
