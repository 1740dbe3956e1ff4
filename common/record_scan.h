// Reading a record file block by block, about a megabyte a read: a scan of
// any size costs few system calls and a buffer that stays in cache.
#pragma once
#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/files.h"

namespace verkado {

inline constexpr int64_t kScanBlockBytes = int64_t{1} << 20;

// Records of `recordSize` bytes read at a time (at least one).
inline int64_t ScanBlockRecords(size_t recordSize) {
  return std::max<int64_t>(1, kScanBlockBytes / static_cast<int64_t>(recordSize));
}

namespace scan_detail {
// A visit may return bool, false to end the scan; one returning nothing sees every item.
template <typename Visit, typename... Args>
bool Go(Visit& visit, Args... args) {
  if constexpr (std::is_same_v<std::invoke_result_t<Visit&, Args...>, bool>) {
    return visit(args...);
  } else {
    visit(args...);
    return true;
  }
}
}  // namespace scan_detail

// visit(first, block) for records [from, to): `block` holds the whole
// records from index `first` on.
template <typename Visit>
void ForEachBlock(dos::RecordFile& file, int64_t from, int64_t to, Visit&& visit) {
  const int64_t perRead = ScanBlockRecords(file.RecordSize());
  std::vector<uint8_t> block;
  for (int64_t first = from; first < to; first += perRead) {
    file.ReadBlock(first, std::min(perRead, to - first), block);
    if (!scan_detail::Go(visit, first, std::span<const uint8_t>(block))) return;
  }
}

// The same from the last record back to the first, a block at a time.
template <typename Visit>
void ForEachBlockFromEnd(dos::RecordFile& file, Visit&& visit) {
  const int64_t perRead = ScanBlockRecords(file.RecordSize());
  std::vector<uint8_t> block;
  for (int64_t end = file.Count(); end > 0;) {
    const int64_t first = std::max<int64_t>(0, end - perRead);
    file.ReadBlock(first, end - first, block);
    if (!scan_detail::Go(visit, first, std::span<const uint8_t>(block))) return;
    end = first;
  }
}

// visit(index, record) for each record of [from, to), record being its bytes.
template <typename Visit>
void ForEachRecord(dos::RecordFile& file, int64_t from, int64_t to, Visit&& visit) {
  const size_t size = file.RecordSize();
  ForEachBlock(file, from, to, [&](int64_t first, std::span<const uint8_t> block) {
    for (size_t at = 0; at + size <= block.size(); at += size) {
      const int64_t index = first + static_cast<int64_t>(at / size);
      if (!scan_detail::Go(visit, index, block.subspan(at, size))) return false;
    }
    return true;
  });
}

// Every record of the file.
template <typename Visit>
void ForEachRecord(dos::RecordFile& file, Visit&& visit) {
  ForEachRecord(file, 0, file.Count(), visit);
}

}  // namespace verkado
