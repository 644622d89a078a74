// vorlune-reference-doc flags|strings [--check FILE]: prints docs/flags.md
// or docs/language-strings.md, or with --check tells whether FILE is what
// it would print (the tests that keep the committed references in step
// with the tables they come from).
#include <cstdio>
#include <cstring>
#include <string>

#include "builder/file_io.h"
#include "builder/reference_doc.h"

int main(int argc, char** argv) {
  std::string doc;
  if (argc >= 2 && std::strcmp(argv[1], "flags") == 0) doc = builder::flagReferenceMarkdown();
  if (argc >= 2 && std::strcmp(argv[1], "strings") == 0) doc = builder::languageStringReferenceMarkdown();
  if (doc.empty() || !(argc == 2 || (argc == 4 && std::strcmp(argv[2], "--check") == 0))) {
    std::fprintf(stderr, "usage: vorlune-reference-doc flags|strings [--check FILE]\n");
    return 2;
  }
  if (argc == 2) {
    std::fwrite(doc.data(), 1, doc.size(), stdout);
    return std::ferror(stdout) ? 1 : 0;
  }
  std::string committed, error;
  if (!builder::readWholeFile(argv[3], &committed, &error)) {
    std::fprintf(stderr, "vorlune-reference-doc: %s\n", error.c_str());
    return 1;
  }
  if (committed == doc) return 0;
  std::fprintf(stderr,
               "vorlune-reference-doc: %s is not what the builder's tables give; regenerate it with\n"
               "  build/native/vorlune-reference-doc %s > %s\n",
               argv[3], argv[1], argv[3]);
  return 1;
}
