// The tokens of the packed-block format, their exact cost in bits and how
// they are written. The parse prices every choice with the same functions
// that write it, so the estimated and the real size never drift apart.
//
//   literal run     0,   count-1 as V(2,2), then count bytes
//   back-reference  1 0, length-4 as V(2,1), distance-4 as V(12,2)
//   byte run        1 1, the byte, count-3 as V(1,1)
//
// V(base, step): k one bits and a zero bit, then a field of
// min(base + k*step, 32) bits holding the value.
#pragma once

#include <cstdint>

#include "archive/unpack.h"
#include "builder/bit_writer.h"

namespace builder {

constexpr int kPackedHeaderSize = 8;

// The decoder only copies from bytes already written and never lets the
// source overlap the destination: length <= distance, both at least 4.
constexpr std::uint32_t kMinMatchLength = 4;
constexpr std::uint32_t kMinMatchDistance = 4;
constexpr std::uint32_t kMinByteRun = 3;

struct VarField {
  int base;
  int step;
};
constexpr VarField kLiteralCountField{2, 2};
constexpr VarField kMatchLengthField{2, 1};
constexpr VarField kMatchDistanceField{12, 2};
constexpr VarField kRunCountField{1, 1};

inline int bitLength(std::uint32_t v) {
  return v == 0 ? 0 : 32 - __builtin_clz(v);
}

// Smallest prefix length k whose field is wide enough for v.
inline int varPrefix(std::uint32_t v, VarField f) {
  const int need = bitLength(v);
  if (need <= f.base) return 0;
  return (need - f.base + f.step - 1) / f.step;
}

inline int varWidth(int k, VarField f) {
  const int w = f.base + k * f.step;
  return w < 32 ? w : 32;
}

inline std::uint32_t varCost(std::uint32_t v, VarField f) {
  const int k = varPrefix(v, f);
  return static_cast<std::uint32_t>(k + 1 + varWidth(k, f));
}

inline void putVar(BitWriter& out, std::uint32_t v, VarField f) {
  const int k = varPrefix(v, f);
  out.putOnes(k);
  out.put(0, 1);
  out.put(v, varWidth(k, f));
}

// Cost of a literal run's tag and count, without its bytes.
inline std::uint32_t literalHeaderCost(std::uint32_t count) {
  return 1 + varCost(count - 1, kLiteralCountField);
}

inline std::uint32_t matchCost(std::uint32_t length, std::uint32_t distance) {
  return 2 + varCost(length - kMinMatchLength, kMatchLengthField) +
         varCost(distance - kMinMatchDistance, kMatchDistanceField);
}

// matchCost split in its two fields, for pricing many lengths at one distance.
inline std::uint32_t matchDistanceCost(std::uint32_t distance) {
  return 2 + varCost(distance - kMinMatchDistance, kMatchDistanceField);
}

inline std::uint32_t matchLengthCost(std::uint32_t length) {
  return varCost(length - kMinMatchLength, kMatchLengthField);
}

inline std::uint32_t byteRunCost(std::uint32_t count) {
  return 2 + 8 + varCost(count - kMinByteRun, kRunCountField);
}

inline void putLiteralRun(BitWriter& out, const std::uint8_t* bytes, std::uint32_t count) {
  out.put(0, 1);
  putVar(out, count - 1, kLiteralCountField);
  for (std::uint32_t i = 0; i < count; ++i) out.put(bytes[i], 8);
}

inline void putMatch(BitWriter& out, std::uint32_t length, std::uint32_t distance) {
  out.put(1, 1);
  out.put(0, 1);
  putVar(out, length - kMinMatchLength, kMatchLengthField);
  putVar(out, distance - kMinMatchDistance, kMatchDistanceField);
}

inline void putByteRun(BitWriter& out, std::uint8_t byte, std::uint32_t count) {
  out.put(1, 1);
  out.put(1, 1);
  out.put(byte, 8);
  putVar(out, count - kMinByteRun, kRunCountField);
}

}  // namespace builder
