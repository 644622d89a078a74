// vorlune-flag-doc: prints docs/flags.md, or with --check FILE tells
// whether FILE is what it would print (the test that keeps the committed
// reference in step with the flag table).
#include <cstdio>
#include <cstring>
#include <string>

#include "builder/file_io.h"
#include "builder/flag_doc.h"

int main(int argc, char** argv) {
  const std::string doc = builder::flagReferenceMarkdown();
  if (argc == 1) {
    std::fwrite(doc.data(), 1, doc.size(), stdout);
    return std::ferror(stdout) ? 1 : 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
    std::string committed, error;
    if (!builder::readWholeFile(argv[2], &committed, &error)) {
      std::fprintf(stderr, "vorlune-flag-doc: %s\n", error.c_str());
      return 1;
    }
    if (committed == doc) return 0;
    std::fprintf(stderr,
                 "vorlune-flag-doc: %s is not what the flag table gives; regenerate it with\n"
                 "  build/native/vorlune-flag-doc > %s\n",
                 argv[2], argv[2]);
    return 1;
  }
  std::fprintf(stderr, "usage: vorlune-flag-doc [--check FILE]\n");
  return 2;
}
