// Byte counts as size texts.
#include "sg_core/size_text.h"

#include <gtest/gtest.h>

namespace {

TEST(SizeText, UnitsAndRounding) {
  struct Case {
    std::int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {1023, "1023 bytes"},
      {-1, "-1 bytes"},
      {-5000, "-5000 bytes"},
      {1024, "1.00 KB"},
      {1536, "1.50 KB"},
      {1048575, "1024.00 KB"},  // just below a threshold keeps the smaller unit
      {1048576, "1.00 MB"},
      {5000000, "4.77 MB"},
      {1073741823, "1024.00 MB"},
      {1073741824, "1.00 GB"},
      {1099511627775ll, "1024.00 GB"},
      {1099511627776ll, "1.00 TB"},
      {5497558138880ll, "5.00 TB"},
  };
  for (const Case& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

}  // namespace
