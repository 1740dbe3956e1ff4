// The 6-byte real of the record files: exponent byte biased by 129, a
// 39-bit mantissa with an implicit leading one, sign in the top bit.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace verkado {

using Real48Bytes = std::array<uint8_t, 6>;

// Exact: every Real48 is a double. An exponent byte of 0 is the value 0.
double DecodeReal48(std::span<const uint8_t, 6> bytes);
// Rounds to the nearest 39-bit mantissa, ties to even. Magnitudes below the
// smallest Real48 give 0; beyond the largest (or not finite) throw
// std::range_error, so that no wrong amount is ever stored.
Real48Bytes EncodeReal48(double value);

}  // namespace verkado
