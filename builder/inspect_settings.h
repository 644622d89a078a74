// Printing a settings record for people (text) and for tools (JSON).
//
// Every field appears, in block order, under its own name. Flag words and the
// excluded-systems mask are decoded by name from the tables of
// archive/flags.h, with any bit the tables do not know shown as a number.
// Byte fields (pictures, icon, patch) show their size and ArchiveChecksum;
// the 20 reserved bytes show in hex.
//
// Texts: in the text form they are quoted with C escapes (\r \n \t \" \\ and
// \xNN for other control bytes and bytes above 0x7E); in JSON, bytes
// 0x80-0xFF stand for the characters U+0080-U+00FF, since the block does not
// record its code page.
#pragma once

#include <string>

#include "archive/settings.h"

// Appends the whole record to `out`: one "Name: value" line per field (lists
// indented below their name), or one JSON object when `json` is set.
void printSettings(const Settings& settings, bool json, std::string& out);
