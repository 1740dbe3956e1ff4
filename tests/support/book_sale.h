// Books the lines of the basket file as checkout does: one plan of bookings,
// appended with one write and flushed. For tests of the cash book itself.
#pragma once
#include <string_view>
#include <vector>

#include "common/basket.h"
#include "common/cashbook.h"
#include "common/filenames.h"
#include "common/record_scan.h"
#include "platform/clock.h"

namespace verkado::testing {

// False when the cash book can be neither opened nor created.
inline bool BookSale(std::string_view sign, std::string_view receiptNumber) {
  std::vector<BasketRecord> lines;
  dos::RecordFile basket;
  if (basket.Open(files::kBasket, BasketRecord::kSize)) {
    ForEachRecord(basket, [&](int64_t, Bytes record) {
      BasketRecord line = Decode<BasketRecord>(record);
      if (!IsCancelledLine(line)) lines.push_back(std::move(line));
    });
  }
  dos::RecordFile book;
  if (!OpenCashBook(book)) return false;
  AppendBookings(book, PlanBookings(book, lines, sign, receiptNumber, platform::Now()));
  book.Close();
  return true;
}

}  // namespace verkado::testing
