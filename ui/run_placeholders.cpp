// Placeholder replacement with the values of the running installation.
#include "ui/run_placeholders.h"

#include "archive/settings.h"
#include "run/options.h"
#include "sg_core/folders.h"

void ReplacePlaceholders(std::string& text) {
  // Most texts hold no placeholder; skip asking Windows for its folder then.
  if (text.find('<') == std::string::npos) return;
  ReplacePlaceholders(text, productName, settings.ProductDescription, WindowsFolder());
}
