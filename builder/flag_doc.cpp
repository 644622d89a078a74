#include "builder/flag_doc.h"

#include <cstdio>

#include "archive/flags.h"

namespace builder {

namespace {

std::string hex(std::uint32_t mask) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(mask));
  return text;
}

// A table cell: a "|" would end the cell early.
std::string cell(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) out += *p == '|' ? std::string("\\|") : std::string(1, *p);
  return out;
}

void table(std::string* out, const FlagBit* bits, std::size_t count, int word) {
  *out += "| name | bit | meaning |\n|---|---|---|\n";
  for (std::size_t i = 0; i < count; ++i) {
    if (bits[i].word != word) continue;
    *out += "| `" + std::string(bits[i].name) + "` | " + hex(bits[i].mask) + " | " + cell(bits[i].description) + " |\n";
  }
}

}  // namespace

std::string flagReferenceMarkdown() {
  std::string out;
  out +=
      "# Flags\n"
      "\n"
      "<!-- Written by `vorlune-flag-doc` from the flag tables of archive/flags.h;\n"
      "     do not edit by hand. Regenerate: build/native/vorlune-flag-doc > docs/flags.md -->\n"
      "\n"
      "A project switches a flag on with its name in `[flags]`\n"
      "(`UninstallSupport = true`); `vorlune-build inspect` prints the same names.\n"
      "Every flag not given is off, except `PackedData`, `ShowFolderPage`,\n"
      "`TestDataChecksums` and `ShowProgressWindow`, which are on unless set to\n"
      "false (see project-file.md). The bit is the flag's mask in its flag word of\n"
      "the settings block (archive-format.md). A bit not listed has no effect.\n"
      "\n"
      "## Flag word 1\n"
      "\n";
  table(&out, kProductFlagTable, kProductFlagCount, 1);
  out +=
      "\n"
      "`RestartRequired` is also set by the installer itself while it runs,\n"
      "when a file waits for the next restart.\n"
      "\n"
      "## Flag word 2\n"
      "\n";
  table(&out, kProductFlagTable, kProductFlagCount, 2);
  out +=
      "\n"
      "## Excluded systems\n"
      "\n"
      "Names for `[system] excluded`: the setup refuses to install on each\n"
      "system listed.\n"
      "\n";
  table(&out, kExcludedSystemTable, kExcludedSystemCount, 0);
  return out;
}

}  // namespace builder
