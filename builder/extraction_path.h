// Where a file of a setup may go below an extraction folder.
//
// A setup comes from anywhere, so its targets are untrusted text. A target
// is read as Windows would read it and as this system would, part by part
// with both "\" and "/" as separators: a part that climbs (".."), starts
// again from a root (an empty part, as in "x\/abs"), names a drive or a
// stream ("C:", "C:x", "a:b"), a Windows device ("NUL", "com1.txt") or
// holds a control character is refused, whatever folder it would end in.
// Nothing is resolved against the file system here; links are the writer's
// concern (writeFileBelow).
#pragma once

#include <string>
#include <vector>

namespace builder {

// The stand-in root of the installer's folders: the extraction computes
// targets as "?:\InstallDir\...", "?:\SharedDir\..." and so on, and a
// target on a real drive as "X:\...".
constexpr const char kRoleRoot[] = "?:\\";

// The plain names below the extraction folder that `target` stands for,
// folders first and the file's name last: "?:\Role\a\b" gives Role, a, b
// and "D:\a\b" gives D, a, b. False with the reason (one short phrase) for
// a target that does not name a file inside the extraction folder.
bool extractionParts(const std::string& target, std::vector<std::string>* parts, std::string* reason);

}  // namespace builder
