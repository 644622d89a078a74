// placeholder until the shared-file lists land
#include "actions/shared_files.h"

void addToSharedLists(const FileRecordFields&, const std::string&) {}
