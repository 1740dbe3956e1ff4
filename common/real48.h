// The 6-byte real of the record files: exponent byte biased by 129, a
// 39-bit mantissa with an implicit leading one, sign in the top bit.
#pragma once
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

namespace verkado {

using Real48Bytes = std::array<uint8_t, 6>;

// Exact: every Real48 is a double. An exponent byte of 0 is the value 0.
// Built from its bits, since the reports decode a million amounts a run:
// the exponents 1..255 less the bias are all normal doubles.
inline double DecodeReal48(std::span<const uint8_t, 6> bytes) {
  if (bytes[0] == 0) return 0.0;
  static_assert(std::endian::native == std::endian::little, "the record files are little-endian");
  uint32_t low = 0;  // loaded whole, never through a partly stored word
  std::memcpy(&low, bytes.data() + 1, 4);
  const uint64_t rest = low | uint64_t{bytes[5]} << 32;  // mantissa in bits 0..38, sign in bit 39
  const uint64_t sign = rest >> 39 << 63;
  const uint64_t exponent = static_cast<uint64_t>(bytes[0] - 129 + 1023) << 52;
  const uint64_t mantissa = (rest & ((uint64_t{1} << 39) - 1)) << (52 - 39);
  return std::bit_cast<double>(sign | exponent | mantissa);
}
// Rounds to the nearest 39-bit mantissa, ties to even. Magnitudes below the
// smallest Real48 give 0; beyond the largest (or not finite) throw
// std::range_error, so that no wrong amount is ever stored.
Real48Bytes EncodeReal48(double value);

// Whether EncodeReal48 takes `value` without throwing, for loops that only
// check: below the halfway point between the largest Real48 and 2^127 (the
// halfway point itself rounds up, the largest mantissa being odd). Infinity
// and NaN fail the comparison.
inline bool FitsReal48(double value) { return std::fabs(value) < 0x1.ffffffffffp126; }

}  // namespace verkado
