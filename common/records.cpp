// Byte codecs of every record type, driven by the field lists: integers
// little-endian, texts as length-prefixed strings, money as 6-byte reals.
#include "common/records.h"

#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>

#include "common/real48.h"
#include "common/record_fields.h"
#include "common/shortstring.h"
#include "platform/process_state.h"

namespace verkado {
namespace {

// The layouts from the field lists, checked at compile time against the
// sizes the files have.
static_assert(LayoutSize<ArticleRecord>() == 102 && ArticleRecord::kSize == 102);
static_assert(LayoutSize<BasketRecord>() == 68 && BasketRecord::kSize == 68);
static_assert(LayoutSize<CashBookRecord>() == 110 && CashBookRecord::kSize == 110);
static_assert(LayoutSize<LegacyCashBookRecord>() == 93 && LegacyCashBookRecord::kSize == 93);
static_assert(LayoutSize<UserRecord>() == 58 && UserRecord::kSize == 58);
static_assert(LayoutSize<TimeRecord>() == 301 && TimeRecord::kSize == 301);
static_assert(LayoutSize<UserTurnoverRecord>() == 24 && UserTurnoverRecord::kSize == 24);
static_assert(LayoutSize<CustomerRecord>() == 269 && CustomerRecord::kSize == 269);
static_assert(LayoutSize<MessageRecord>() == 427 && MessageRecord::kSize == 427);
static_assert(LayoutSize<ReportLineRecord>() == 76 && ReportLineRecord::kSize == 76);
static_assert(LayoutSize<SupplierRecord>() == 376 && SupplierRecord::kSize == 376);
// Offsets that byte-level readers take from the lists, pinned to the files.
static_assert(FieldOffset<ArticleRecord>("name") == 16 && FieldOffset<ArticleRecord>("stock") == 55 &&
              FieldOffset<ArticleRecord>("ordered") == 95);
static_assert(FieldOffset<CashBookRecord>("amount") == 14 && FieldOffset<CashBookRecord>("text") == 24 &&
              FieldOffset<CashBookRecord>("date") == 76);
// Each string[N] field takes N+1 bytes, a length byte and N characters. So lastName at 31 is
// salutation (6) plus firstName (21) after a 4-byte number.
static_assert(FieldOffset<CustomerRecord>("lastName") == 31);
// The text fields sender 21, recipient 21, date 11, time 6 and reserved 11 sum to 70; with the
// 1-byte read flag, deleted starts at 71.
static_assert(FieldOffset<MessageRecord>("deleted") == 71);

// Reader steps through the record's bytes in field-list order, advancing pos by each field's width
// as FieldWalker counts it. Decode hands it exactly kSize bytes, which the asserts above tie to
// the layout, so no Take runs past the end.
struct Reader {
  Bytes in;
  size_t pos = 0;
  Bytes Take(size_t n) {
    Bytes b = in.subspan(pos, n);
    pos += n;
    return b;
  }
  template <class I> void Int(I& value) {
    const Bytes b = Take(sizeof(I));
    std::make_unsigned_t<I> u = 0;
    // Little-endian assembly: the bytes 0x34 0x12 give 0x1234. The cast back to signed makes 0xFF
    // 0xFF an int16_t of -1.
    for (size_t i = 0; i < sizeof(I); ++i) u = static_cast<decltype(u)>(u | (b[i] << (8 * i)));
    value = static_cast<I>(u);
  }
  // A text takes one length byte and then n characters, whatever length the string really has.
  void operator()(const char*, std::string& s, size_t n) { s = DecodeShortString(Take(n + 1)); }
  void operator()(const char*, int16_t& v) { Int(v); }
  void operator()(const char*, int32_t& v) { Int(v); }
  void operator()(const char*, uint8_t& v) { v = Take(1)[0]; }
  void operator()(const char*, bool& v) { v = Take(1)[0] != 0; }
  // first<6>() gives the fixed-extent span that DecodeReal48 takes.
  void operator()(const char*, double& v) { v = DecodeReal48(Take(6).first<6>()); }
};

// Writer is the mirror of Reader and fills the kSize array of Encode in the same order.
struct Writer {
  std::span<uint8_t> out;
  size_t pos = 0;
  std::span<uint8_t> Take(size_t n) {
    std::span<uint8_t> b = out.subspan(pos, n);
    pos += n;
    return b;
  }
  template <class I> void Int(I value) {
    // Through the unsigned type a negative value is stored as two's complement: int16_t -1 becomes
    // FF FF.
    const auto u = static_cast<std::make_unsigned_t<I>>(value);
    std::span<uint8_t> b = Take(sizeof(I));
    for (size_t i = 0; i < sizeof(I); ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
  }
  void operator()(const char*, const std::string& s, size_t n) { EncodeShortString(s, Take(n + 1)); }
  void operator()(const char*, const int16_t& v) { Int(v); }
  void operator()(const char*, const int32_t& v) { Int(v); }
  void operator()(const char*, const uint8_t& v) { Take(1)[0] = v; }
  void operator()(const char*, const bool& v) { Take(1)[0] = v ? 1 : 0; }
  // EncodeReal48 throws std::range_error for an amount it cannot store. Encode then throws too and
  // gives back no record.
  void operator()(const char*, const double& v) {
    const Real48Bytes r = EncodeReal48(v);
    std::memcpy(Take(6).data(), r.data(), 6);
  }
};

}  // namespace

// Bytes beyond kSize are ignored, so a caller may pass a longer buffer. A shorter one throws
// before any field is read.
template <class R> R Decode(Bytes bytes) {
  R r{};
  if (bytes.size() < R::kSize) throw std::invalid_argument("record too short");
  Fields(r, Reader{bytes.first(R::kSize)});
  return r;
}

// The array starts zeroed, so bytes a short text leaves unused are written as 0.
template <class R> std::array<uint8_t, R::kSize> Encode(const R& record) {
  std::array<uint8_t, R::kSize> out{};
  // The writer only reads the fields; the field lists take one mutable form.
  Fields(const_cast<R&>(record), Writer{out});
  return out;
}

// The templates are defined only in this file. A record type used elsewhere links only through its
// pair of instantiations here.
template ArticleRecord Decode<ArticleRecord>(Bytes);
template std::array<uint8_t, ArticleRecord::kSize> Encode<ArticleRecord>(const ArticleRecord&);
template BasketRecord Decode<BasketRecord>(Bytes);
template std::array<uint8_t, BasketRecord::kSize> Encode<BasketRecord>(const BasketRecord&);
template CashBookRecord Decode<CashBookRecord>(Bytes);
template std::array<uint8_t, CashBookRecord::kSize> Encode<CashBookRecord>(const CashBookRecord&);
template LegacyCashBookRecord Decode<LegacyCashBookRecord>(Bytes);
template std::array<uint8_t, LegacyCashBookRecord::kSize> Encode<LegacyCashBookRecord>(const LegacyCashBookRecord&);
template UserRecord Decode<UserRecord>(Bytes);
template std::array<uint8_t, UserRecord::kSize> Encode<UserRecord>(const UserRecord&);
template TimeRecord Decode<TimeRecord>(Bytes);
template std::array<uint8_t, TimeRecord::kSize> Encode<TimeRecord>(const TimeRecord&);
template UserTurnoverRecord Decode<UserTurnoverRecord>(Bytes);
template std::array<uint8_t, UserTurnoverRecord::kSize> Encode<UserTurnoverRecord>(const UserTurnoverRecord&);
template CustomerRecord Decode<CustomerRecord>(Bytes);
template std::array<uint8_t, CustomerRecord::kSize> Encode<CustomerRecord>(const CustomerRecord&);
template MessageRecord Decode<MessageRecord>(Bytes);
template std::array<uint8_t, MessageRecord::kSize> Encode<MessageRecord>(const MessageRecord&);
template ReportLineRecord Decode<ReportLineRecord>(Bytes);
template std::array<uint8_t, ReportLineRecord::kSize> Encode<ReportLineRecord>(const ReportLineRecord&);
template SupplierRecord Decode<SupplierRecord>(Bytes);
template std::array<uint8_t, SupplierRecord::kSize> Encode<SupplierRecord>(const SupplierRecord&);

namespace {

// Map nodes never move, so the units may keep the references they were given.
std::map<std::string, dos::RecordFile, std::less<>>& heldFiles() {
  // The map is built on the first call, not at static initialisation.
  static std::map<std::string, dos::RecordFile, std::less<>> files;
  return files;
}
// The reset replaces each file with an unopened one but keeps every map entry. References handed
// out by HeldRecordFile therefore stay valid.
[[maybe_unused]] const bool heldFilesRegistered = platform::RegisterProcessState("held record files", [] {
  for (auto& held : heldFiles()) held.second = dos::RecordFile{};
});

}  // namespace

// std::less<> lets find take the string_view without building a string. The first call for a name
// adds an unopened file, and later calls give that same object.
dos::RecordFile& HeldRecordFile(std::string_view name) {
  auto& files = heldFiles();
  auto it = files.find(name);
  if (it == files.end()) it = files.emplace(std::string(name), dos::RecordFile{}).first;
  return it->second;
}

// A file that is not open is left alone.
void CloseHeldFile(dos::RecordFile& file) {
  if (file.IsOpen()) file.Close();
}

// Open is tried first; Create only runs when that fails. A mode of 0 takes the Create without a
// mode. created is true only when the file was made by this call. An existing file gives true with
// created false; a missing file that cannot be made gives false.
bool OpenOrCreateRecordFile(dos::RecordFile& file, std::string_view name, size_t recordSize,
                            bool& created, unsigned mode) {
  created = false;
  if (file.IsOpen() || file.Open(name, recordSize)) return true;
  created = mode != 0 ? file.Create(name, recordSize, mode) : file.Create(name, recordSize);
  return created;
}

}  // namespace verkado
