// Path-name rules: joining, splitting, extensions, drive roots and validity.
//
// Pure text rules over 8-bit ANSI names with "\" as the separator; nothing
// here touches the file system, so the builder uses the same rules as the
// installer. Positions are byte offsets, -1 for "none".
#pragma once

#include <string>

// Empty, or only blanks, CR, LF and tabs.
bool IsBlankName(const std::string& text);
// The text without its leading and trailing blanks, CR, LF and tabs.
std::string TrimBlanks(const std::string& text);

// The last "\" before the first ";" outside double quotes (anywhere when
// there is no such ";"); without one, the first ":"; else -1.
int LastSeparator(const std::string& path);
// One past the last "\"; without one, one past the first ":"; else 0.
int FileNameStart(const std::string& path);
// The folder of a path: C:\a\b -> C:\a, C:\x -> C:\, C:x -> C:, name -> "".
std::string FolderPart(const std::string& path);
std::string FileNamePart(const std::string& path);
// The last "." after the last "\", or -1.
int ExtensionPosition(const std::string& path);

// Cuts any extension and appends "." (unless ext begins with one) and ext.
// An empty name is left alone.
void ReplaceExtension(std::string& name, const std::string& ext);
// ReplaceExtension only for a name without an extension; true when it did.
bool AddExtensionIfNone(std::string& name, const std::string& ext);
void RemoveExtension(std::string& name);

// Appends one path part with exactly the separators needed: a part that
// begins with "\" eats one trailing "\" of path; otherwise a "\" is added
// unless path is empty or ends in ":" or "\".
void AppendPathPart(std::string& path, const std::string& part);
// AppendPathPart on a copy; either side may be empty.
std::string JoinPath(const std::string& first, const std::string& second);

// "X:\" for a path beginning with a letter, ":" and "\"; "X:" for a letter
// and ":" alone; else "".
std::string DriveRoot(const std::string& path);
// The upper-case drive letter of "X:..." paths, else 0.
char DriveLetter(const std::string& path);

enum : unsigned {
  kPathAllowStar = 0x1,      // "*" may appear (wildcard patterns)
  kPathAllowWildcards = 0x2, // "*" and "?" may appear
  kPathTrimBlanks = 0x4,     // ignore surrounding blanks, CR, LF and tabs
};
// Whether a text can name a file: optional quotes, an optional "X:" drive,
// none of " / < > | * ? : ; (see the flags) and no "\\" except the one that
// begins a network path.
bool IsValidPathName(const std::string& path, unsigned flags = 0);
// "\\..." or "X:\..." after leading blanks.
bool IsAbsolutePath(const std::string& path);
// Equal ignoring ASCII letter case.
bool EqualsIgnoringCase(const std::string& a, const std::string& b);
// Equal ignoring ASCII letter case and trailing backslashes.
bool SamePath(const std::string& a, const std::string& b);
