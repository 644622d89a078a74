// Holds a file open without sharing, as another program using it would:
//   hold_file.exe <file> <ready-marker>
// creates the marker once the file is open and keeps it open until the
// marker is deleted (or a minute has passed).
#include <string>

#include "platform/files.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string file = argv[1], marker = argv[2];
  const plat::Handle held = plat::createFile(file, plat::kGenericRead | plat::kGenericWrite, 0, plat::kOpenAlways, 0);
  if (held == plat::kInvalidHandle) return 3;
  const plat::Handle ready = plat::createFile(marker, plat::kGenericWrite, 0, plat::kCreateAlways, 0);
  if (ready == plat::kInvalidHandle) return 4;
  plat::closeHandle(ready);
  for (int i = 0; i < 600 && plat::getFileAttributes(marker) != plat::kInvalidAttributes; ++i) plat::sleep(100);
  plat::closeHandle(held);
  return 0;
}
