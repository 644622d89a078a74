// Printing a settings record for people (text) and for tools (JSON).
//
// Every field appears, in block order, under its own name. Flag words and the
// excluded-systems mask are decoded by name from the tables of
// archive/flags.h, with any bit the tables do not know shown as a number.
// Byte fields (pictures, icon, patch) show their size and ArchiveChecksum;
// the 20 reserved bytes show in hex.
//
// Texts are quoted with C escapes (\r \n \t \" \\); the code page 1252
// characters of the block show as UTF-8 in the text form and as \uXXXX in
// JSON, which stays ASCII. Other control bytes and the page's undefined
// bytes show as \xNN (text) or \u00NN (JSON).
#pragma once

#include <string>

#include "archive/settings.h"

// Appends the whole record to `out`: one "Name: value" line per field (lists
// indented below their name), or one JSON object when `json` is set.
void printSettings(const Settings& settings, bool json, std::string& out);
