// File specifications that use "/" as a separator: the system's search takes
// it like "\", so every file listed must be named in the folder it was found
// in. A file listed beside the folder instead would be the wrong file for a
// deletion record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake.h"
#include "platform/files.h"
#include "sg_core/file_specs.h"

namespace {

std::string joined(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& s : list) out += (out.empty() ? "" : ",") + s;
  return out;
}

TEST(FileSpecsSeparators, FilesAreNamedInTheFolderTheyWereFoundIn) {
  fake::putFile("C:\\App\\a.dll", "top");
  fake::putFile("C:\\App\\old\\a.dll", "old");
  fake::putFile("C:\\App\\old\\deep\\b.dll", "deep");
  struct Case {
    const char* specification;
    const char* expected;
  } cases[] = {
      {"C:\\App\\old/*.dll", "C:\\App\\old\\a.dll"},
      {"old/*.dll", "C:\\App\\old\\a.dll"},
      {"C:\\App\\old/*.dll /s", "C:\\App\\old\\a.dll,C:\\App\\old\\deep\\b.dll"},
      {"C:\\App/old\\*.dll", "C:\\App/old\\a.dll"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> files;
    ResolveFileSpecs(c.specification, files, "C:\\App");
    EXPECT_EQ(joined(files), c.expected) << c.specification;
    for (const std::string& path : files) EXPECT_NE(plat::getFileAttributes(path), plat::kInvalidAttributes) << path;
  }
}

}  // namespace
