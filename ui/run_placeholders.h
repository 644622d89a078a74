// The placeholders of user-visible texts filled with this run's values.
#pragma once

#include <string>

#include "run/placeholders.h"

// ReplacePlaceholders with productName, the settings' ProductDescription
// and the Windows folder.
void ReplacePlaceholders(std::string& text);
