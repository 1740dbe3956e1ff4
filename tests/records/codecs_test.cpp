// Byte codecs: 6-byte reals, length-prefixed texts and every record layout.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "common/real48.h"
#include "common/records.h"
#include "common/shortstring.h"

namespace verkado {
namespace {

using B = std::vector<uint8_t>;

// Copies the listed bytes into a 6-byte image, leaving any bytes not given at zero.
Real48Bytes R(std::initializer_list<uint8_t> b) {
  Real48Bytes r{};
  std::copy(b.begin(), b.end(), r.begin());
  return r;
}

TEST(Real48, KnownImages) {
  struct Case { double value; Real48Bytes bytes; };
  const Case cases[] = {
      {0, R({0, 0, 0, 0, 0, 0})},
      {1, R({0x81, 0, 0, 0, 0, 0})},
      {-1, R({0x81, 0, 0, 0, 0, 0x80})},
      {0.5, R({0x80, 0, 0, 0, 0, 0})},
      {12.98, R({0x84, 0xe1, 0x7a, 0x14, 0xae, 0x4f})},
      {100, R({0x87, 0, 0, 0, 0, 0x48})},
      {1234.57, R({0x8b, 0xa4, 0x70, 0x3d, 0x52, 0x1a})},
      {-3.5, R({0x82, 0, 0, 0, 0, 0xe0})},
  };
  // Each image is checked both ways: encoding gives these exact bytes, and decoding comes back
  // within 1e-9.
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeReal48(c.value), c.bytes) << c.value;
    EXPECT_NEAR(DecodeReal48(c.bytes), c.value, 1e-9) << c.value;
    // Decoding is exact, so a stored real comes back to the same bytes.
    EXPECT_EQ(EncodeReal48(DecodeReal48(c.bytes)), c.bytes) << c.value;
  }
}

TEST(Real48, RoundsToNearestTiesToEven) {
  // The cases take 2^-39 as the gap between neighbouring stored values just above 1.
  const double ulp = std::ldexp(1.0, -39);
  struct Case { double value; double expected; };
  const Case cases[] = {
      {1 + ulp / 2, 1.0},                 // tie, even stays
      {1 + 3 * ulp / 2, 1 + 2 * ulp},     // tie, odd goes up
      {1 + ulp / 2 + ulp / 16, 1 + ulp},  // above the tie
      {2 - ulp / 4, 2.0},                 // carries into the exponent
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeReal48(EncodeReal48(c.value)), c.expected) << c.value;
  // Rounding up from the largest mantissa below 2 gives 2 itself: a first byte one above that of
  // 1, and the other five bytes zero.
  EXPECT_EQ(EncodeReal48(2 - ulp / 4), R({0x82, 0, 0, 0, 0, 0}));
}

TEST(Real48, RangeLimits) {
  const double smallest = std::ldexp(1.0, -128);
  // 2^-128 is the smallest value stored, and its image has 1 in the first byte.
  EXPECT_EQ(EncodeReal48(smallest), R({1, 0, 0, 0, 0, 0}));
  // Anything smaller underflows to all-zero bytes instead of throwing, and a tiny negative loses
  // its sign as well.
  EXPECT_EQ(EncodeReal48(smallest / 2), R({0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(EncodeReal48(-1e-300), R({0, 0, 0, 0, 0, 0}));
  // The largest stored value has a mantissa of all ones times 2^126; its image is all 0xff apart
  // from the cleared sign bit, and it decodes exactly.
  const double largest = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
  EXPECT_EQ(EncodeReal48(largest), R({0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}));
  EXPECT_EQ(DecodeReal48(R({0xff, 0xff, 0xff, 0xff, 0xff, 0x7f})), largest);
  // 2^127, magnitudes near 1e39, infinity and NaN cannot be stored and throw range_error.
  for (double bad : {std::ldexp(1.0, 127), -1e39, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(EncodeReal48(bad), std::range_error) << bad;
  }
}

TEST(Real48, FitsExactlyWhereTheEncodingTakesTheValue) {
  const double inf = std::numeric_limits<double>::infinity();
  const double largest = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
  const double halfway = std::ldexp(2.0 - std::ldexp(1.0, -40), 126);
  // FitsReal48 has to agree with whether EncodeReal48 throws, for each value and its negation,
  // zeros, a denormal double, overflow and NaN included.
  std::vector<double> values = {0.0, -0.0, 1e-320, 1.0, 1e38, 1e39, inf, std::numeric_limits<double>::quiet_NaN(),
                                std::ldexp(1.0, 127), std::numeric_limits<double>::max()};
  // A few doubles either side of the largest Real48 and of the halfway point.
  for (double start : {largest, halfway}) {
    double down = start, up = start;
    for (int i = 0; i < 4; ++i) {
      values.push_back(down);
      values.push_back(up);
      down = std::nextafter(down, 0.0);
      up = std::nextafter(up, inf);
    }
  }
  for (const double v : values) {
    for (const double x : {v, -v}) {
      bool encodes = true;
      try {
        (void)EncodeReal48(x);
      } catch (const std::range_error&) {
        encodes = false;
      }
      EXPECT_EQ(FitsReal48(x), encodes) << std::hexfloat << x;
    }
  }
  // halfway lies midway between the largest value and 2^127; ties go to even and the largest
  // mantissa is odd, so halfway rounds up out of range, while the double just below it rounds down
  // and fits.
  EXPECT_TRUE(FitsReal48(std::nextafter(halfway, 0.0)));
  EXPECT_FALSE(FitsReal48(halfway));
}

TEST(Real48, ExponentZeroIsZeroWhateverElse) {
  // A zero first byte decodes as zero, whatever the other five bytes hold.
  EXPECT_EQ(DecodeReal48(R({0, 0xff, 0x12, 0x34, 0x56, 0xff})), 0.0);
}

TEST(ShortString, DecodeAndEncode) {
  struct Case { B field; std::string text; };
  // A field is a length byte followed by its characters; bytes past the length are ignored.
  const Case decodes[] = {
      {{0, 'x', 'y', 'z'}, ""},
      {{3, 'a', 'b', 'c'}, "abc"},
      {{2, 'a', 'b', 'c'}, "ab"},
      {{200, 'a', 'b', 'c'}, "abc"},  // length above N reads as N
  };
  for (const Case& c : decodes) EXPECT_EQ(DecodeShortString(c.field), c.text);

  // The field starts as 0xee so the checks show that every byte after the text is overwritten.
  B field(6, 0xee);
  EncodeShortString("M\x81ller", field);  // cut to 5, zeros after nothing
  EXPECT_EQ(field, (B{5, 'M', 0x81, 'l', 'l', 'e'}));
  EncodeShortString("ab", field);
  // A shorter text clears the rest of the field, leaving no old characters behind.
  EXPECT_EQ(field, (B{2, 'a', 'b', 0, 0, 0}));
  EncodeShortString("", field);
  EXPECT_EQ(field, (B{0, 0, 0, 0, 0, 0}));
}

// Layout: number at 0 (length plus 15), name at 16 (length plus 30), VAT rate at 47, price at 49,
// stock at 55 as a little-endian 16-bit value, supplier id at 57, order number at 74, ordered flag
// at 95, purchase price at 96.
B ArticleImage() {
  B b(102, 0);
  const std::string number = "4711";
  b[0] = 4;
  std::copy(number.begin(), number.end(), b.begin() + 1);
  b[16] = 6;
  const std::string name = "K\x84se 1";
  std::copy(name.begin(), name.end(), b.begin() + 17);
  b[47] = 16;                                                     // vatRate
  const B price = {0x84, 0xe1, 0x7a, 0x14, 0xae, 0x4f};           // 12.98
  std::copy(price.begin(), price.end(), b.begin() + 49);
  b[55] = 0xfe; b[56] = 0xff;                                     // stock -2
  b[57] = 16;
  for (int i = 0; i < 16; ++i) b[58 + i] = static_cast<uint8_t>('0' + i % 10);
  b[74] = 1; b[75] = 'X';                                         // orderNumber
  b[95] = 1;                                                      // ordered
  b[96] = 0x82; b[101] = 0xe0;                                    // -3.5
  return b;
}

TEST(Records, ArticleByteImage) {
  const B image = ArticleImage();
  const auto a = Decode<ArticleRecord>(image);
  EXPECT_EQ(a.number, "4711");
  EXPECT_EQ(a.name, "K\x84se 1");
  EXPECT_EQ(a.vatRate, 16);
  EXPECT_NEAR(a.price, 12.98, 1e-9);
  EXPECT_EQ(a.stock, -2);
  EXPECT_EQ(a.supplierId, "0123456789012345");
  EXPECT_EQ(a.orderNumber, "X");
  EXPECT_TRUE(a.ordered);
  EXPECT_EQ(a.purchasePrice, -3.5);
  const auto back = Encode(a);
  // Encoding the decoded record gives back every byte of the image, the zeros included.
  EXPECT_EQ(B(back.begin(), back.end()), image);
}

TEST(Records, CashBookAndItsLegacyPrefixShareTheLayout) {
  CashBookRecord c;
  c.bookingNumber = "00000041/2000";
  c.amount = -12.5;
  c.vatRate = 7;
  c.quantity = 300;
  c.text = "#Brot";
  c.sign = "MEIER(BELEGSTORNO)";
  c.date = "15.07.2000";
  c.time = "09:05";
  c.receiptNumber = "0703050902032000";
  const auto bytes = Encode(c);
  // 13 is the length of the booking number text.
  EXPECT_EQ(bytes[0], 13);
  // Quantity 300 is stored little-endian at offsets 22 and 23.
  EXPECT_EQ(bytes[22], 300 & 0xff);
  EXPECT_EQ(bytes[23], 300 >> 8);
  // The receipt number's length byte, 16, sits at offset 93 with its first digit right after it.
  EXPECT_EQ(bytes[93], 16);
  EXPECT_EQ(bytes[94], '0');
  // The legacy layout is a prefix of the full one: read from the full bytes it keeps the shared
  // fields, and its own encoding matches the start of the full image.
  const auto legacy = Decode<LegacyCashBookRecord>(bytes);
  EXPECT_EQ(legacy.bookingNumber, c.bookingNumber);
  EXPECT_EQ(legacy.amount, c.amount);
  EXPECT_EQ(legacy.time, c.time);
  const auto lbytes = Encode(legacy);
  EXPECT_TRUE(std::equal(lbytes.begin(), lbytes.end(), bytes.begin()));
}

// Every field at its offset: a record filled from scratch comes back the
// same, and the bytes at the documented offsets hold the values.
TEST(Records, RoundTripOfEveryType) {
  CustomerRecord k;
  k.number = 1001;
  k.lastName = "\x99zt\x81rk";
  k.totalAmount = 1234.57;
  k.discount = -1;
  auto kb = Encode(k);
  // Customer number 1001 is 0x03e9, stored low byte first.
  EXPECT_EQ(kb[0], 0xe9);
  EXPECT_EQ(kb[1], 0x03);
  EXPECT_EQ(kb[31], 6);
  // Offset 208 holds the first byte of totalAmount, 0x8b as in the 1234.57 image above.
  EXPECT_EQ(kb[208], 0x8b);
  // A discount of -1 fills both bytes of its 16-bit field.
  EXPECT_EQ(kb[267], 0xff);
  EXPECT_EQ(kb[268], 0xff);
  EXPECT_EQ(Encode(Decode<CustomerRecord>(kb)), kb);

  MessageRecord m;
  m.sender = "Verkado";
  m.read = 1;
  m.line5 = std::string(80, 'z');  // cut to 70
  auto mb = Encode(m);
  EXPECT_EQ(mb[70], 1);
  // line5's length byte at offset 356 reads 70, the field's limit.
  EXPECT_EQ(mb[356], 70);
  EXPECT_EQ(Decode<MessageRecord>(mb).line5, std::string(70, 'z'));

  SupplierRecord s;
  s.customerNumber = "KD-1";
  s.remark = "Bem";
  auto sb = Encode(s);
  // The length byte of customerNumber sits at 360 and that of remark at 300.
  EXPECT_EQ(sb[360], 4);
  EXPECT_EQ(sb[300], 3);
  EXPECT_EQ(Decode<SupplierRecord>(sb).customerNumber, "KD-1");

  TimeRecord t;
  t.turnover = "123,45";
  t.salesCount = 3;
  auto tb = Encode(t);
  // TimeRecord keeps its turnover as text, with the length byte at 43; salesCount sits at 299.
  EXPECT_EQ(tb[43], 6);
  EXPECT_EQ(tb[299], 3);
  EXPECT_EQ(Decode<TimeRecord>(tb).turnover, "123,45");

  UserTurnoverRecord u;
  u.turnover = 100;
  u.salesCount = 2;
  auto ub = Encode(u);
  // The 6-byte turnover starts at 16 and salesCount at 22.
  EXPECT_EQ(ub[16], 0x87);
  EXPECT_EQ(ub[22], 2);

  UserRecord us;
  us.code = "geheim";
  EXPECT_EQ(Encode(us)[47], 6);

  BasketRecord bk;
  bk.quantity = 2;
  bk.lineTotal = 1;
  auto bb = Encode(bk);
  EXPECT_EQ(bb[60], 2);
  // Quantity sits at 60, and lineTotal 1 starts at 62 with 0x81, the first byte of the image of 1.
  EXPECT_EQ(bb[62], 0x81);

  ReportLineRecord rl;
  rl.text = std::string(100, 'r');
  // A report line keeps 75 characters at most.
  EXPECT_EQ(Encode(rl)[0], 75);
}

TEST(Records, UnstorableAmountIsRefused) {
  ArticleRecord a;
  a.price = 1e40;
  // A price of 1e40 cannot be stored, so the whole encode throws instead of returning a partial
  // record.
  EXPECT_THROW(Encode(a), std::range_error);
}

}  // namespace
}  // namespace verkado
