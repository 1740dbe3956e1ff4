// Customer records: read, write, append, sort by last name, numbering and
// purchase statistics.
#include "common/customers.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "common/filenames.h"
#include "common/record_fields.h"
#include "common/record_scan.h"
#include "common/rewrite.h"
#include "common/texts.h"
#include "platform/large_memory.h"

namespace verkado {
namespace {

constexpr size_t kSize = CustomerRecord::kSize;
constexpr size_t kLastNameOffset = FieldOffset<CustomerRecord>("lastName");
constexpr size_t kNumberOffset = FieldOffset<CustomerRecord>("number");
constexpr size_t kLastNameMax = 20;
constexpr std::string_view kSortScratch = files::kCustomerScratch;

std::string_view LastNameOf(const uint8_t* record) {
  const size_t length = std::min<size_t>(record[kLastNameOffset], kLastNameMax);
  return {reinterpret_cast<const char*>(record + kLastNameOffset + 1), length};
}

int32_t NumberOf(const uint8_t* record) {
  const uint8_t* p = record + kNumberOffset;
  const uint32_t n = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  return static_cast<int32_t>(n);
}

// Whole files are held in large pages, not cleared first: fresh pages are
// what a sort of a large file pays most for.
using FileBytes = platform::LargeVector<uint8_t>;

FileBytes AllRecords(dos::RecordFile& file) {
  FileBytes bytes(static_cast<size_t>(file.Count()) * kSize);
  ForEachBlock(file, 0, file.Count(), [&](int64_t first, Bytes block) {
    std::copy(block.begin(), block.end(), bytes.begin() + first * static_cast<int64_t>(kSize));
  });
  return bytes;
}

uint64_t& generation() {
  static uint64_t g = 0;
  return g;
}

// The order the exchange sort leaves: by last name, equal names in file order.
// The names are sorted as compact keys side by side, not through the records.
std::vector<size_t> SortedOrder(const FileBytes& bytes) {
  struct Key {
    std::array<char, kLastNameMax> name;
    uint8_t length;
    uint32_t index;
    std::string_view Name() const { return {name.data(), length}; }
  };
  const size_t n = bytes.size() / kSize;
  platform::LargeVector<Key> keys(n);
  for (size_t i = 0; i < n; ++i) {
    const std::string_view name = LastNameOf(bytes.data() + i * kSize);
    std::copy(name.begin(), name.end(), keys[i].name.begin());
    keys[i].length = static_cast<uint8_t>(name.size());
    keys[i].index = static_cast<uint32_t>(i);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.Name() < b.Name(); });
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = keys[i].index;
  return order;
}

FileBytes InOrder(const FileBytes& bytes, const std::vector<size_t>& order) {
  FileBytes sorted(order.size() * kSize);
  for (size_t k = 0; k < order.size(); ++k)
    std::copy_n(bytes.data() + order[k] * kSize, kSize, sorted.data() + k * kSize);
  return sorted;
}

// Where a record named `name` goes among records [0, count) when they are
// sorted: after every record whose name is not greater, as the pairwise
// exchange moves it. -1 when they are not sorted.
int64_t InsertionPoint(dos::RecordFile& file, int64_t count, std::string_view name) {
  int64_t at = count;
  bool sorted = true;
  std::string previous;
  ForEachBlock(file, 0, count, [&](int64_t first, Bytes block) {
    std::string_view before = previous;
    for (size_t off = 0; off < block.size(); off += kSize) {
      const std::string_view here = LastNameOf(block.data() + off);
      const int64_t index = first + static_cast<int64_t>(off / kSize);
      if (index > 0 && before > here) {
        sorted = false;
        return false;
      }
      if (at == count && here > name) at = index;
      before = here;
    }
    previous = std::string(before);
    return true;
  });
  return sorted ? at : -1;
}
}  // namespace

dos::RecordFile& CustomerFile() {
  static dos::RecordFile& file = HeldRecordFile(files::kCustomers);
  return file;
}

bool OpenCustomerFile(bool& created) {
  return OpenOrCreateRecordFile(CustomerFile(), files::kCustomers, CustomerRecord::kSize, created);
}

void CloseCustomerFile() {
  CloseHeldFile(CustomerFile());
}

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
  const FileBytes bytes = AllRecords(file);
  // Stable, so equal names keep their order exactly as the pairwise exchange did.
  const std::vector<size_t> order = SortedOrder(bytes);
  bool moved = false;
  for (size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != i;
  if (!moved) return true;
  ++generation();
  return RewriteRecordFile(file, kSortScratch, InOrder(bytes, order));
}

namespace {

// Copies records [0, count) of a sorted file to `out` with `fresh` put in
// before the first greater name, in one pass. Gives up as soon as two
// records are out of order (`unsorted`); the rewrite then changes nothing.
int64_t CopyWithInsertion(dos::RecordFile& file, int64_t count, std::span<const uint8_t> fresh,
                          ScratchFile& out, bool& unsorted) {
  const std::string_view name = LastNameOf(fresh.data());
  int64_t at = count;
  std::string previous;
  ForEachBlock(file, 0, count, [&](int64_t first, Bytes block) {
    std::string_view before = previous;
    size_t split = block.size();
    for (size_t off = 0; off < block.size(); off += kSize) {
      const std::string_view here = LastNameOf(block.data() + off);
      if ((first > 0 || off > 0) && before > here) {
        unsorted = true;
        out.failure = dos::DiskWriteError;  // drops the scratch file
        return false;
      }
      if (at == count && here > name) {
        at = first + static_cast<int64_t>(off / kSize);
        split = off;
      }
      before = here;
    }
    previous = std::string(before);
    out.Append(block.first(split));
    if (split < block.size()) {
      out.Append(fresh);
      out.Append(block.subspan(split));
    }
    return true;
  });
  return at;
}

}  // namespace

int64_t AddCustomerSorted(const CustomerRecord& record, dos::RecordFile& file) {
  AppendCustomer(record, file);
  const int64_t last = file.Count() - 1;
  if (last == 0) return 0;
  std::array<uint8_t, kSize> fresh{}, before{};
  file.Read(last, fresh);
  file.Read(last - 1, before);
  bool unsorted = false;
  if (LastNameOf(before.data()) <= LastNameOf(fresh.data())) {
    // It stays at the end if the rest is in order: a look at every name, nothing written.
    if (InsertionPoint(file, last, LastNameOf(fresh.data())) == last) return last;
    unsorted = true;
  }
  ++generation();
  if (!unsorted) {
    // The usual case, a sorted file: copied through once with the record put in at its place.
    int64_t at = last;
    const bool done = RewriteRecordFile(
        file, kSortScratch, [&](ScratchFile& out) { at = CopyWithInsertion(file, last, fresh, out, unsorted); });
    if (done) return at;
    if (!unsorted) return last;
  }
  const FileBytes bytes = AllRecords(file);
  const std::vector<size_t> order = SortedOrder(bytes);
  const auto moved = std::find(order.begin(), order.end(), static_cast<size_t>(last));
  if (!RewriteRecordFile(file, kSortScratch, InOrder(bytes, order))) return last;
  return static_cast<int64_t>(moved - order.begin());
}

int32_t NextCustomerNumber(dos::RecordFile& file) {
  int64_t largest = 1000;
  ForEachRecord(file, [&](int64_t, Bytes record) {
    largest = std::max<int64_t>(largest, NumberOf(record.data()));
  });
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
