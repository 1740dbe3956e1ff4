// Conversion between double and the 6-byte real of the record files.
#include "common/real48.h"

#include <cmath>
#include <stdexcept>

namespace verkado {
namespace {
constexpr int kBias = 129;
constexpr int kMantissaBits = 39;
}  // namespace

Real48Bytes EncodeReal48(double value) {
  Real48Bytes out{};
  if (!std::isfinite(value)) throw std::range_error("amount cannot be stored");
  if (value == 0.0) return out;
  int exp2 = 0;
  const double fraction = std::frexp(std::fabs(value), &exp2);  // [0.5, 1)
  // 40 significant bits including the hidden one; nearbyint rounds ties to even.
  double scaled = std::nearbyint(std::ldexp(fraction, kMantissaBits + 1));
  if (scaled >= std::ldexp(1.0, kMantissaBits + 1)) {
    scaled = std::ldexp(1.0, kMantissaBits);
    ++exp2;
  }
  const int exponent = exp2 - 1 + kBias;
  if (exponent < 1) return out;
  if (exponent > 255) throw std::range_error("amount cannot be stored");
  const uint64_t mantissa = static_cast<uint64_t>(scaled) & ((uint64_t{1} << kMantissaBits) - 1);
  out[0] = static_cast<uint8_t>(exponent);
  for (int i = 1; i <= 4; ++i) out[i] = static_cast<uint8_t>(mantissa >> (8 * (i - 1)));
  out[5] = static_cast<uint8_t>((mantissa >> 32) & 0x7f);
  if (value < 0) out[5] |= 0x80;
  return out;
}

}  // namespace verkado
