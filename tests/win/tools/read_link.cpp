// Reads shell links back through the shell link object for the Wine tests:
//   read_link.exe link...
// prints one JSON object per link on its own line:
//   {"link": ..., "ok": true, "target": ..., "arguments": ...,
//    "working_folder": ..., "icon": ..., "icon_index": n}
// Bytes outside printable ASCII are written as \u00XX escapes of the byte
// value, so the output stays ASCII whatever the code page.
#include <cstdio>
#include <string>

#include "platform/shell.h"

namespace {

void printJsonText(const char* key, const std::string& text) {
  std::printf(", \"%s\": \"", key);
  for (unsigned char c : text) {
    if (c == '"' || c == '\\')
      std::printf("\\%c", c);
    else if (c < 0x20 || c > 0x7E)
      std::printf("\\u%04x", c);
    else
      std::putchar(c);
  }
  std::putchar('"');
}

}  // namespace

int main(int argc, char** argv) {
  plat::oleInitialize();
  for (int i = 1; i < argc; ++i) {
    plat::ShellLink link;
    const bool ok = plat::readShellLink(argv[i], &link);
    std::printf("{\"ok\": %s", ok ? "true" : "false");
    printJsonText("link", argv[i]);
    printJsonText("target", link.target);
    printJsonText("arguments", link.arguments);
    printJsonText("working_folder", link.workingFolder);
    printJsonText("icon", link.icon);
    std::printf(", \"icon_index\": %d}\n", link.iconIndex);
  }
  std::fflush(stdout);
  return 0;
}
