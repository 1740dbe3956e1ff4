// Customer records: read, write, append, sort by last name, numbering and
// purchase statistics.
#include "common/customers.h"

#include <algorithm>
#include <array>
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
constexpr std::string_view kSortScratch = "KUNDEN.TMP";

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

uint64_t& generation() {
  static uint64_t g = 0;
  return g;
}

// The order the exchange sort leaves: by last name, equal names in file order.
std::vector<size_t> SortedOrder(const std::vector<uint8_t>& bytes) {
  const size_t n = bytes.size() / kSize;
  const auto record = [&](size_t i) { return bytes.data() + i * kSize; };
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return LastNameOf(record(a)) < LastNameOf(record(b));
  });
  return order;
}

std::vector<uint8_t> InOrder(const std::vector<uint8_t>& bytes, const std::vector<size_t>& order) {
  std::vector<uint8_t> sorted;
  sorted.reserve(bytes.size());
  for (size_t i : order) {
    const uint8_t* r = bytes.data() + i * kSize;
    sorted.insert(sorted.end(), r, r + kSize);
  }
  return sorted;
}

// True when the records before the last one are in order.
bool SortedBeforeLast(const std::vector<uint8_t>& bytes) {
  const size_t n = bytes.size() / kSize;
  for (size_t i = 1; i + 1 < n; ++i)
    if (LastNameOf(bytes.data() + (i - 1) * kSize) > LastNameOf(bytes.data() + i * kSize)) return false;
  return true;
}

// Where the last record goes among the sorted ones before it: after every
// record whose name is not greater, as the pairwise exchange moves it.
size_t InsertionPoint(const std::vector<uint8_t>& bytes) {
  const size_t last = bytes.size() / kSize - 1;
  const std::string_view name = LastNameOf(bytes.data() + last * kSize);
  size_t low = 0, high = last;
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (LastNameOf(bytes.data() + mid * kSize) > name)
      high = mid;
    else
      low = mid + 1;
  }
  return low;
}

}  // namespace

CustomerRecord ReadCustomer(int64_t index, dos::RecordFile& file) {
  std::array<uint8_t, kSize> bytes{};
  file.Read(index, bytes);
  return Decode<CustomerRecord>(bytes);
}

void WriteCustomer(int64_t index, const CustomerRecord& record, dos::RecordFile& file) {
  ++generation();
  file.Write(index, Encode(record));
}

void AppendCustomer(const CustomerRecord& record, dos::RecordFile& file) {
  ++generation();
  file.Write(file.Count(), Encode(record));
}

uint64_t CustomerGeneration() { return generation(); }

bool SortCustomersByName(dos::RecordFile& file) {
  const int64_t n = file.Count();
  if (n < 2) return true;
  const std::vector<uint8_t> bytes = AllRecords(file);
  // Stable, so equal names keep their order exactly as the pairwise exchange did.
  const std::vector<size_t> order = SortedOrder(bytes);
  bool moved = false;
  for (size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != i;
  if (!moved) return true;
  ++generation();
  return RewriteRecordFile(file, kSortScratch, InOrder(bytes, order));
}

int64_t AddCustomerSorted(const CustomerRecord& record, dos::RecordFile& file) {
  AppendCustomer(record, file);
  const int64_t n = file.Count();
  std::vector<uint8_t> bytes;
  file.ReadBlock(0, n, bytes);
  const size_t last = static_cast<size_t>(n) - 1;
  size_t at = last;
  std::vector<uint8_t> result;
  if (SortedBeforeLast(bytes)) {
    // The usual case: the records from the insertion point on move up by one.
    at = InsertionPoint(bytes);
    if (at == last) return n - 1;
    const std::array<uint8_t, kSize> fresh = [&] {
      std::array<uint8_t, kSize> r{};
      std::copy_n(bytes.data() + last * kSize, kSize, r.begin());
      return r;
    }();
    std::copy_backward(bytes.begin() + static_cast<std::ptrdiff_t>(at * kSize),
                       bytes.begin() + static_cast<std::ptrdiff_t>(last * kSize), bytes.end());
    std::copy(fresh.begin(), fresh.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at * kSize));
    result = std::move(bytes);
  } else {
    const std::vector<size_t> order = SortedOrder(bytes);
    at = static_cast<size_t>(std::find(order.begin(), order.end(), last) - order.begin());
    result = InOrder(bytes, order);
  }
  ++generation();
  if (!RewriteRecordFile(file, kSortScratch, result)) return n - 1;
  return static_cast<int64_t>(at);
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
