/*
 * Finds a bit's table entry by linear search; the first match wins.
 */
#include "archive/flags.h"

#include <cstring>

const FlagBit* findFlagBit(const FlagBit* table, std::size_t count, const char* name) {
  if (!name) return nullptr;
  for (std::size_t i = 0; i < count; ++i)
    if (std::strcmp(table[i].name, name) == 0) return &table[i];
  return nullptr;
}
