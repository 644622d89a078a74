// The placeholders "<product>", "<description>" and "<os>" in texts shown
// to the user (language strings, license and readme texts, link names).
#pragma once

#include <string>

// Replaces, in this order, every "<product>", "<description>" and "<os>"
// (ASCII letter case ignored) by the given values. Each pass runs over the
// whole result of the one before; a pass does not look into the text it
// has just put in.
void ReplacePlaceholders(std::string& text, const std::string& productName, const std::string& description,
                         const std::string& windowsFolder);
// The same with the run's values is in ui/run_placeholders.h: the product
// description belongs to the settings, which this layer does not see.
