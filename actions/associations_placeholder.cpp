// placeholder until the associations step lands
#include "actions/associations.h"

std::string associationLines;
