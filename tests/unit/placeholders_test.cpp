// Placeholder replacement in user-visible texts.
#include "run/placeholders.h"

#include <gtest/gtest.h>

#include "archive/settings.h"
#include "platform/fake/fake.h"
#include "run/set_options.h"
#include "ui/run_placeholders.h"

namespace {

TEST(ReplacePlaceholders, CaseAndOrder) {
  struct Case {
    const char* text;
    const char* product;
    const char* description;
    const char* expected;
  } cases[] = {
      {"Welcome to <product>", "Demo", "", "Welcome to Demo"},
      {"<PRODUCT> and <Product>, <product>", "Demo", "", "Demo and Demo, Demo"},
      {"<description> in <os>\\Fonts", "Demo", "A demo", "A demo in C:\\Windows\\Fonts"},
      {"<OS>", "", "", "C:\\Windows"},
      // Each pass runs over the whole result of the one before it...
      {"<product>", "<description>", "the text", "the text"},
      {"<description>", "", "<os>", "C:\\Windows"},
      // ...but never over an earlier pass's placeholders.
      {"<description>", "Demo", "<product>", "<product>"},
      // A value holding its own placeholder is put in once.
      {"<product>!", "<product>", "", "<product>!"},
      {"<produc> <product", "Demo", "", "<produc> <product"},
      {"no placeholders", "Demo", "x", "no placeholders"},
      {"", "Demo", "x", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ReplacePlaceholders(text, c.product, c.description, "C:\\Windows");
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

TEST(ReplacePlaceholders, UsesTheRunsValues) {
  fake::reset();
  fake::machine().windowsDir = "D:\\WINNT";
  CommandLineOptions saved = commandLineOptions;
  std::string savedDescription = settings.ProductDescription;
  productName = "Demo";
  settings.ProductDescription = "A demo";
  std::string text = "<product>: <description> (<os>)";
  ReplacePlaceholders(text);
  EXPECT_EQ(text, "Demo: A demo (D:\\WINNT)");
  commandLineOptions = saved;
  settings.ProductDescription = savedDescription;
}

}  // namespace
