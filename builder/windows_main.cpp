// The entry of vorlune-build.exe. Windows hands a narrow main() its
// arguments in the ANSI code page, which cannot carry every file name and
// is not the UTF-8 the rest of the builder expects; the wide entry gets
// them as the user typed them, and they go on as UTF-8.
#include <string>
#include <vector>

#include "builder/host_files.h"

// main.cpp's main(), renamed for this build (see builder/CMakeLists.txt).
int utf8Main(int argc, char** argv);

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> texts;
  for (int i = 0; i < argc; ++i) texts.push_back(builder::utf8Path(std::filesystem::path(argv[i])));
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return utf8Main(argc, pointers.data());
}
