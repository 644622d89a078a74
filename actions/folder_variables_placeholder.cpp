// placeholder until the folder variables land
#include "actions/folder_variables.h"

bool ExpandFolderVariables(std::string&) { return true; }
