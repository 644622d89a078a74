// Element access that tests its index. An index outside an array is an
// internal fault: the run ends with the "Vector<type>[index]" report instead
// of reading or writing whatever lies beyond the buffer. Used where an index
// is derived from data read from a file (setup, Uninstall.DAT, bitmaps), so
// that a reader's mistake is reported rather than silent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What an access outside an array does. The failure reporting installs its
// routine (the fatal "Vector<%s>[%d]" report); the routine does not return.
// Without one, the process aborts.
using IndexFaultHandler = void (*)(const char* typeName, int index, int count);
void setIndexFaultHandler(IndexFaultHandler handler);

// Reports `index` outside an array of `count` elements. `signature` is the
// __PRETTY_FUNCTION__ text of elementSignature<T>, from which the element
// type's name is taken (the runtime is built without run-time type data).
[[noreturn]] void raiseIndexFault(const char* signature, std::int64_t index, std::size_t count);
// "T" of a "... [with T = T]" or "... [T = T]" signature; the text itself when
// it has neither.
std::string typeNameFromSignature(const char* signature);

template <typename T>
const char* elementSignature() {
  return __PRETTY_FUNCTION__;
}

template <typename T, typename Container>
inline void checkIndex(const Container& items, std::int64_t index) {
  if (index < 0 || static_cast<std::uint64_t>(index) >= items.size())
    raiseIndexFault(elementSignature<T>(), index, items.size());
}

template <typename T>
T& itemAt(std::vector<T>& items, std::int64_t index) {
  checkIndex<T>(items, index);
  return items[static_cast<std::size_t>(index)];
}

template <typename T>
const T& itemAt(const std::vector<T>& items, std::int64_t index) {
  checkIndex<T>(items, index);
  return items[static_cast<std::size_t>(index)];
}

inline char itemAt(const std::string& bytes, std::int64_t index) {
  checkIndex<char>(bytes, index);
  return bytes[static_cast<std::size_t>(index)];
}
