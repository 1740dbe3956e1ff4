// The block-wise scan of a record file: every record once, in order, across
// block borders, from a given range, backwards, and stopped on request.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/record_scan.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace verkado {
namespace {

constexpr size_t kSize = 100'000;  // ten records to a read

// A file of n records; record i holds the byte i % 251 at its first and last place.
dos::RecordFile Records(int64_t n) {
  dos::RecordFile f;
  EXPECT_TRUE(f.Create("SCAN.SDB", kSize));
  std::vector<uint8_t> r(kSize, 0);
  for (int64_t i = 0; i < n; ++i) {
    r.front() = r.back() = static_cast<uint8_t>(i % 251);
    f.Append(r);
  }
  return f;
}

void ExpectRecord(int64_t index, std::span<const uint8_t> record) {
  ASSERT_EQ(record.size(), kSize);
  EXPECT_EQ(record.front(), index % 251);
  EXPECT_EQ(record.back(), index % 251);
}

TEST(RecordScan, ReadsTenRecordsOfThisSizeAtATime) { EXPECT_EQ(ScanBlockRecords(kSize), 10); }

TEST(RecordScan, VisitsEveryRecordOnceInOrderAcrossBlockBorders) {
  for (const int64_t n : {0, 1, 9, 10, 11, 25}) {
    testing::TempDir dir;
    dos::RecordFile f = Records(n);
    std::vector<int64_t> seen;
    ForEachRecord(f, [&](int64_t index, std::span<const uint8_t> record) {
      ExpectRecord(index, record);
      seen.push_back(index);
    });
    ASSERT_EQ(static_cast<int64_t>(seen.size()), n) << n;
    for (int64_t i = 0; i < n; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
  }
}

TEST(RecordScan, ARangeAndAStop) {
  testing::TempDir dir;
  dos::RecordFile f = Records(25);
  std::vector<int64_t> seen;
  ForEachRecord(f, 7, 23, [&](int64_t index, std::span<const uint8_t> record) {
    ExpectRecord(index, record);
    seen.push_back(index);
    return index < 15;
  });
  EXPECT_EQ(seen, (std::vector<int64_t>{7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST(RecordScan, BlocksFromTheEndNewestFirst) {
  testing::TempDir dir;
  dos::RecordFile f = Records(25);
  std::vector<std::pair<int64_t, size_t>> blocks;
  ForEachBlockFromEnd(f, [&](int64_t first, std::span<const uint8_t> block) {
    blocks.emplace_back(first, block.size() / kSize);
    ExpectRecord(first, block.subspan(0, kSize));
  });
  EXPECT_EQ(blocks, (std::vector<std::pair<int64_t, size_t>>{{15, 10}, {5, 10}, {0, 5}}));
  int reads = 0;
  ForEachBlockFromEnd(f, [&](int64_t, std::span<const uint8_t>) { return ++reads < 2; });
  EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace verkado
