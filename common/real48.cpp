// Conversion between double and the 6-byte real of the record files.
#include "common/real48.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace verkado {
namespace {
constexpr int kBias = 129;
constexpr int kMantissaBits = 39;
}  // namespace

// From the double's bits: imports store a hundred thousand prices and more.
Real48Bytes EncodeReal48(double value) {
  Real48Bytes out{};
  if (!std::isfinite(value)) throw std::range_error("amount cannot be stored");
  const auto bits = std::bit_cast<uint64_t>(value);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  // Zero, and the subnormal doubles, lie far below the smallest Real48.
  if (biased == 0) return out;
  // 40 significant bits including the hidden one, rounded to nearest, ties to even.
  constexpr int kDropped = 52 - kMantissaBits;
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  uint64_t scaled = (uint64_t{1} << kMantissaBits) | (fraction >> kDropped);
  const uint64_t rest = fraction & ((uint64_t{1} << kDropped) - 1), half = uint64_t{1} << (kDropped - 1);
  if (rest > half || (rest == half && (scaled & 1) != 0)) ++scaled;
  int exponent = biased - 1023 + kBias;
  if (scaled == uint64_t{1} << (kMantissaBits + 1)) {
    scaled = uint64_t{1} << kMantissaBits;
    ++exponent;
  }
  if (exponent < 1) return out;
  if (exponent > 255) throw std::range_error("amount cannot be stored");
  const uint64_t mantissa = scaled & ((uint64_t{1} << kMantissaBits) - 1);
  out[0] = static_cast<uint8_t>(exponent);
  for (int i = 1; i <= 4; ++i) out[i] = static_cast<uint8_t>(mantissa >> (8 * (i - 1)));
  out[5] = static_cast<uint8_t>((mantissa >> 32) & 0x7f);
  if ((bits >> 63) != 0) out[5] |= 0x80;
  return out;
}

}  // namespace verkado
