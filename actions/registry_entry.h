// The author's registry values, stored with the uninstall record.
#pragma once

#include "archive/settings.h"
#include "platform/types.h"

// Stores one entry (Data as given: the caller expands folder variables).
// A ValuePath without "\" is a value of `recordKey`; one
// with "\" is split at its last "\" into a full key path (with its root
// prefix, created when missing) and a value name. Empty data (or a type-4
// number 0) deletes the value. False with the error as the last error.
bool StoreRegistryEntry(plat::KeyHandle recordKey, const UninstallData& entry);
// Reads the text of a value named by a full path (root prefix, key, value
// name); "" when it is missing.
std::string ReadRegistryEntry(const std::string& valuePath);
