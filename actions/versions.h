// File versions: reading the version text of an installed file and
// comparing two version texts.
#pragma once

#include <string>

// The FileVersion text of the file's version resource, normalised by
// NormalizeVersionText; "" when the file has no resource or no such text.
std::string InstalledFileVersion(const std::string& path);
// "," becomes ".", blanks, CR, LF and tabs go, a-z are upper-cased, and each
// dot-separated component (an empty one too) is padded on the left with "0"
// to 10 characters; longer components stay as they are.
std::string NormalizeVersionText(const std::string& text);
// Above 0 when `a` is the newer version, 0 when both are the same, below 0
// when `b` is newer. Numbers compare numerically, so 10.0 is above 2.0;
// one suffix letter (the last one) decides between equal numbers.
int CompareVersions(const std::string& a, const std::string& b);
