// placeholder until the PATH step lands
#include "actions/path_line.h"

std::string RemovePathLine() { return std::string(); }
