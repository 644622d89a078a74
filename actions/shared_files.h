// Shared files, COM servers and type libraries of this installation: the
// machine-wide reference counts of shared files, the registration of
// components after all files are in place, and binding of programs.
#pragma once

#include <string>
#include <vector>

#include "actions/registration.h"
#include "actions/type_libraries.h"
#include "archive/file_record.h"

// One entry per file record of kinds 1, 6, 7 and 8: the target path and its
// marker (see SharedFileMarker), in record order.
extern std::vector<std::string> sharedList;
// Targets of the kind-7 (COM server) and kind-8 (type library) records,
// whether or not the file was written.
extern std::vector<std::string> comServers;
extern std::vector<std::string> typeLibraries;
// The uninstall record's SharedFiles text: ";"-separated entries of
// sharedList, each between double quotes. Start-up sets it to the earlier
// installation's SharedFiles (when that record exists and uninstall
// support is on); CountSharedFiles releases and extends it.
extern std::string sharedFilesText;

// Notes an extracted file in the shared-file, COM-server and type-library
// lists by its kind; the extraction loop calls it for every record right
// before InstallFile (actions/extract_files.cpp), so a shared file is
// counted even when it is kept.
void addToSharedLists(const FileRecordFields& record, const std::string& target);

// The marker after a sharedList path: "" for none, " " for shared files and
// every system-folder file, "^" for an unshared COM server, "\xA9" for an
// unshared type library.
std::string SharedFileMarker(std::int32_t kind, bool shared);
// The path of a sharedList entry or SharedFiles item: "^", " " and "\xA9"
// removed from its end, in this order, each at most once.
std::string WithoutSharedMarker(const std::string& entry);
// Takes the leading double-quoted item off `text` (a doubled double quote
// inside stands for one) and one ";" after it. False, with `text` as it
// was, when the text does not begin with a quote or the item is empty.
bool TakeSharedItem(std::string& text, std::string* item);

// Binds a written program (extension "exe") when the settings ask for it,
// keeping its modification time. True when it was bound.
bool BindExecutable(const std::string& path);
