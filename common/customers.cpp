// Customer records: read, write, append, sort by last name, numbering and
// purchase statistics.
#include "common/filenames.h"
#include "common/customers.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <vector>

#include "common/rewrite.h"
#include "common/texts.h"

namespace verkado {
namespace {

constexpr size_t kSize = CustomerRecord::kSize;
constexpr size_t kLastNameOffset = 31;
constexpr size_t kLastNameMax = 20;
constexpr std::string_view kSortScratch = files::kCustomerScratch;

std::string_view LastNameOf(const uint8_t* record) {
  const size_t length = std::min<size_t>(record[kLastNameOffset], kLastNameMax);
  return {reinterpret_cast<const char*>(record + kLastNameOffset + 1), length};
}

int32_t NumberOf(const uint8_t* record) {
  const uint32_t n = uint32_t{record[0]} | uint32_t{record[1]} << 8 |
                     uint32_t{record[2]} << 16 | uint32_t{record[3]} << 24;
  return static_cast<int32_t>(n);
}

std::vector<uint8_t> AllRecords(dos::RecordFile& file) {
  std::vector<uint8_t> bytes;
  file.ReadBlock(0, file.Count(), bytes);
  return bytes;
}

}  // namespace

dos::RecordFile& CustomerFile() {
  static dos::RecordFile file;
  return file;
}

bool OpenCustomerFile(bool& created) {
  return OpenOrCreateRecordFile(CustomerFile(), files::kCustomers, CustomerRecord::kSize, created);
}

void CloseCustomerFile() {
  if (CustomerFile().IsOpen()) CustomerFile().Close();
}

CustomerRecord ReadCustomer(int64_t index, dos::RecordFile& file) {
  std::array<uint8_t, kSize> bytes{};
  file.Read(index, bytes);
  return Decode<CustomerRecord>(bytes);
}

void WriteCustomer(int64_t index, const CustomerRecord& record, dos::RecordFile& file) {
  file.Write(index, Encode(record));
}

void AppendCustomer(const CustomerRecord& record, dos::RecordFile& file) {
  file.Write(file.Count(), Encode(record));
}

bool SortCustomersByName(dos::RecordFile& file) {
  const int64_t n = file.Count();
  if (n < 2) return true;
  const std::vector<uint8_t> bytes = AllRecords(file);
  const auto record = [&](size_t i) { return bytes.data() + i * kSize; };
  std::vector<size_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), size_t{0});
  // Stable, so equal names keep their order exactly as the pairwise exchange did.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return LastNameOf(record(a)) < LastNameOf(record(b));
  });
  bool moved = false;
  for (size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != i;
  if (!moved) return true;
  std::vector<uint8_t> sorted;
  sorted.reserve(bytes.size());
  for (size_t i : order) sorted.insert(sorted.end(), record(i), record(i) + kSize);
  return RewriteRecordFile(file, kSortScratch, sorted);
}

int32_t NextCustomerNumber(dos::RecordFile& file) {
  // Block by block: one read per few thousand records, a buffer that stays small.
  constexpr int64_t kBlock = 4096;
  std::vector<uint8_t> bytes;
  int64_t largest = 1000;
  const int64_t n = file.Count();
  for (int64_t first = 0; first < n; first += kBlock) {
    file.ReadBlock(first, std::min(kBlock, n - first), bytes);
    for (size_t off = 0; off + kSize <= bytes.size(); off += kSize)
      largest = std::max<int64_t>(largest, NumberOf(bytes.data() + off));
  }
  return static_cast<int32_t>(static_cast<uint32_t>(largest + 1));
}

void RecordPurchase(int64_t index, double amount, dos::RecordFile& file) {
  CustomerRecord c = ReadCustomer(index, file);
  c.totalAmount += amount;
  c.purchaseCount = static_cast<int16_t>(c.purchaseCount + 1);
  c.lastPurchase = DateText();
  WriteCustomer(index, c, file);
}

CustomerPartner PartnerFromCustomer(const CustomerRecord& record, int64_t index) {
  const auto cut = [](std::string s) { return s.size() > 30 ? s.substr(0, 30) : s; };
  CustomerPartner p;
  p.line1 = cut(record.salutation);
  p.line2 = cut(record.firstName + " " + record.lastName);
  p.line3 = cut(record.street);
  p.line4 = cut(record.postcode + " " + record.city);
  p.number = record.number;
  p.numberText = std::to_string(record.number);
  p.discount = record.discount;
  p.index = index;
  return p;
}

}  // namespace verkado
