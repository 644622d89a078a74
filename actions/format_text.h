// printf-style formatting into a std::string, for the log and problem lines
// of the installation actions (texts from the settings are passed as %s
// arguments, never as the format).
#pragma once

#include <string>

#include "report/errors.h"

std::string FormatText(const char* format, ...) VORLUNE_PRINTF(1, 2);
