/*
 * Turns a failed index test into a fatal report, cutting the element type's name out of the
 * signature text for the installed handler.
 */
#include "sg_core/checked_index.h"

#include <cstdlib>
#include <cstring>

namespace {

IndexFaultHandler indexFaultHandler = nullptr;

int clampToInt(std::int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

}  // namespace

void setIndexFaultHandler(IndexFaultHandler handler) { indexFaultHandler = handler; }

std::string typeNameFromSignature(const char* signature) {
  if (!signature) return std::string();
  const char* start = std::strstr(signature, "T = ");
  const char* end = std::strrchr(signature, ']');
  if (!start || !end || end < start + 4) return signature;
  // Skips the four characters of "T = ", so "[with T = int]" gives "int"; ending at the last
  // bracket keeps "int [4]" whole.
  start += 4;
  return std::string(start, static_cast<std::size_t>(end - start));
}

void raiseIndexFault(const char* signature, std::int64_t index, std::size_t count) {
  if (indexFaultHandler) {
    const std::string name = typeNameFromSignature(signature);
    indexFaultHandler(name.c_str(), clampToInt(index), clampToInt(static_cast<std::int64_t>(count)));
  }
  // Reached without a handler, or if one returns, which keeps the noreturn promise.
  std::abort();
}
