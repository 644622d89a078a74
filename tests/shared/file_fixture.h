// What the shared file-layer cases need from the machine they run on: a
// scratch folder of their own and "another program" that holds a file
// open. Natively the machine is the fake platform; under Wine it is the
// real one.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace filefixture {

// A fresh, empty folder for one case (full path, no trailing backslash).
std::string BeginScratch();
// Lets go of held files, removes the scratch folder and forgets restart
// operations registered for paths inside it.
void EndScratch();
// Another program holds the file open for reading and writing, sharing
// nothing, until EndScratch.
void HoldOpenElsewhere(const std::string& path);
// Whether the read-only attribute keeps writers out. Wine run by root
// lets root write to read-only files, as the Unix permissions do.
bool ReadOnlyIsEnforced();
// Restart operations registered for paths inside the scratch folder, as
// (from, to) pairs with plain paths; `to` is empty for a deletion.
std::vector<std::pair<std::string, std::string>> PendingAtRestart();

}  // namespace filefixture
