// Read access to cash-book and article records straight from their bytes, so
// that the reports scan a million bookings without decoding every field.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/real48.h"
#include "common/record_fields.h"
#include "common/records.h"

namespace verkado {

// A text field: a length byte above the field's size reads as the size.
inline std::string_view ShortField(const uint8_t* p, size_t offset, uint8_t size) {
  const uint8_t length = p[offset] > size ? size : p[offset];
  return {reinterpret_cast<const char*>(p + offset + 1), length};
}

inline int16_t Int16Field(const uint8_t* p, size_t offset) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[offset] | (p[offset + 1] << 8)));
}

// One booking inside a block of CashBookRecord bytes (layout of "CBASE2.SDB").
struct BookingBytes {
  static constexpr size_t kText = FieldOffset<CashBookRecord>("text");
  static constexpr size_t kSign = FieldOffset<CashBookRecord>("sign");
  static constexpr size_t kDate = FieldOffset<CashBookRecord>("date");
  static constexpr size_t kAmount = FieldOffset<CashBookRecord>("amount");
  static constexpr size_t kVatRate = FieldOffset<CashBookRecord>("vatRate");
  static constexpr size_t kQuantity = FieldOffset<CashBookRecord>("quantity");
  const uint8_t* p;

  std::string_view Text() const { return ShortField(p, kText, 30); }
  std::string_view Sign() const { return ShortField(p, kSign, 20); }
  std::string_view Date() const { return ShortField(p, kDate, 10); }
  double Amount() const { return DecodeReal48(std::span<const uint8_t, 6>(p + kAmount, 6)); }
  int16_t VatRate() const { return Int16Field(p, kVatRate); }
  int16_t Quantity() const { return Int16Field(p, kQuantity); }
};
// The texts are followed by the next field: their sizes are the lists' too.
static_assert(BookingBytes::kSign - BookingBytes::kText == 30 + 1);
static_assert(BookingBytes::kDate - BookingBytes::kSign == 20 + 1);

// One article inside a block of ArticleRecord bytes (layout of "ABASE.SDB").
struct ArticleBytes {
  static constexpr size_t kName = FieldOffset<ArticleRecord>("name");
  static constexpr size_t kStock = FieldOffset<ArticleRecord>("stock");
  static constexpr size_t kOrdered = FieldOffset<ArticleRecord>("ordered");
  const uint8_t* p;

  std::string_view Name() const { return ShortField(p, kName, 30); }
  int16_t Stock() const { return Int16Field(p, kStock); }
  bool Ordered() const { return p[kOrdered] != 0; }
};
static_assert(ArticleBytes::kStock - ArticleBytes::kName == 30 + 1 + 2 + 6);

// The whole bookings of a block of record bytes.
struct BookingBlock {
  std::vector<uint8_t> bytes;
  int64_t Count() const { return static_cast<int64_t>(bytes.size() / CashBookRecord::kSize); }
  BookingBytes operator[](int64_t i) const { return {bytes.data() + i * CashBookRecord::kSize}; }
};

}  // namespace verkado
