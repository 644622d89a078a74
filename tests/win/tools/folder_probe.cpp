// Prints the expansion of each argument, one per line, for the Wine tests
// of the folder variables:
//   folder_probe.exe [/64] [/write <path>] text...
// /64 switches file-system redirection off first, as a 64-bit installation
// does; /write creates an empty file at the expanded path.
#include <cstdio>
#include <string>

#include "actions/folder_variables.h"
#include "archive/settings_load.h"
#include "platform/files.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "/64") {
      std::uintptr_t cookie = 0;
      std::printf("redirection off: %s\n", plat::disableWow64FsRedirection(&cookie) ? "yes" : "no");
      std::printf("wow64: %s\n", plat::isWow64Process() ? "yes" : "no");
      std::printf("64-bit common files base: %s\n", commonFilesFor64Bit(CommonDir()).c_str());
      std::printf("64-bit program files base: %s\n", programFilesFor64Bit(ProgramsDir()).c_str());
      continue;
    }
    if (arg == "/write" && i + 1 < argc) {
      std::string path = argv[++i];
      ExpandFolderVariables(path);
      const plat::Handle h = plat::createFile(path, plat::kGenericWrite, 0, plat::kCreateAlways, 0);
      std::printf("wrote %s: %s\n", path.c_str(), h != plat::kInvalidHandle ? "yes" : "no");
      if (h != plat::kInvalidHandle) plat::closeHandle(h);
      continue;
    }
    ExpandFolderVariables(arg);
    std::printf("%s\n", arg.c_str());
  }
  return 0;
}
