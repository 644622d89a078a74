// Checked element access of the core library: in-range access is plain
// access; anything else is the fatal "Vector<type>[index]" report.
#include "sg_core/checked_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake.h"
#include "sg_core/little_endian.h"

namespace checkedtest {
struct Piece {
  int value = 0;
};
}  // namespace checkedtest

namespace {

std::string faultText(void (*access)()) {
  fake::reset();
  try {
    access();
  } catch (const fake::ProcessExit& e) {
    EXPECT_EQ(e.code, 1u);
    if (fake::messageBoxes().size() != 1u) return "boxes: " + std::to_string(fake::messageBoxes().size());
    EXPECT_EQ(fake::messageBoxes()[0].caption, "FATAL ERROR - Vorlune Setup");
    return fake::messageBoxes()[0].text;
  }
  return "no fault";
}

TEST(CheckedIndex, InRangeAccessReadsAndWrites) {
  std::vector<int> values = {4, 5, 6};
  EXPECT_EQ(itemAt(values, 0), 4);
  itemAt(values, 2) = 9;
  EXPECT_EQ(values[2], 9);
  const std::vector<checkedtest::Piece> pieces(2);
  EXPECT_EQ(itemAt(pieces, 1).value, 0);
  EXPECT_EQ(itemAt(std::string("ab"), 1), 'b');
  EXPECT_EQ(LoadLittleEndian32(std::string("\x01\x02\x03\x04\x05", 5), 1), 0x05040302u);
  EXPECT_TRUE(fake::messageBoxes().empty());
}

TEST(CheckedIndex, OutOfRangeAccessIsTheIndexReport) {
  struct Case {
    void (*access)();
    const char* text;
  } cases[] = {
      {[] {
         std::vector<int> three(3);
         itemAt(three, 3);
       },
       "Vector<int>[3]\r\nmax_index = 2"},
      {[] {
         std::vector<int> three(3);
         itemAt(three, -1);
       },
       "Vector<int>[-1]\r\nmax_index = 2"},
      {[] {
         const std::vector<checkedtest::Piece> none;
         itemAt(none, 0);
       },
       "Vector<checkedtest::Piece>[0]\r\nmax_index = -1"},
      {[] {
         std::vector<int> one(1);
         itemAt(one, std::int64_t{1} << 40);
       },
       "Vector<int>[2147483647]\r\nmax_index = 0"},
      {[] { itemAt(std::string("ab"), 2); }, "Vector<char>[2]\r\nmax_index = 1"},
      // A word running past the end of a byte block read from a file.
      {[] { LoadLittleEndian32(std::string("abcdef"), 3); }, "Vector<char>[6]\r\nmax_index = 5"},
      {[] { LoadLittleEndian32(std::string("ab"), 40); }, "Vector<char>[43]\r\nmax_index = 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(faultText(c.access), c.text);
}

TEST(CheckedIndex, TypeNameFromEitherCompilersSignature) {
  EXPECT_EQ(typeNameFromSignature("const char* elementSignature() [with T = FileRecord]"), "FileRecord");
  EXPECT_EQ(typeNameFromSignature("const char *elementSignature() [T = std::vector<int>]"), "std::vector<int>");
  EXPECT_EQ(typeNameFromSignature("const char* elementSignature() [with T = int [4]]"), "int [4]");
  EXPECT_EQ(typeNameFromSignature("elementSignature<Piece>"), "elementSignature<Piece>");
  EXPECT_EQ(typeNameFromSignature(nullptr), "");
  EXPECT_EQ(typeNameFromSignature(elementSignature<checkedtest::Piece>()), "checkedtest::Piece");
}

}  // namespace
