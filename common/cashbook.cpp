// Cash-book operations: receipt numbers, booking a basket, cancelling a booking.
#include "common/filenames.h"
#include "common/cashbook.h"

#include <vector>

#include "common/basket.h"
#include "common/log.h"
#include "common/texts.h"
#include "platform/clock.h"

namespace verkado {
namespace {
constexpr std::string_view kCashBook = files::kCashBook;

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "00000041/2000": eight digits, a slash, a four-digit year.
bool ReadableBookingNumber(std::string_view n) {
  return n.size() == 13 && AllDigits(n.substr(0, 8)) && n[8] == '/' && AllDigits(n.substr(9, 4));
}

std::string ZeroFilled(int64_t n, size_t width) {
  std::string s = std::to_string(n);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

}  // namespace

std::string MakeReceiptNumber() { return MomentStamp(platform::Now()); }

int32_t BookingSequence(std::string_view bookingNumber) {
  const std::string_view head = bookingNumber.substr(0, 8);
  return AllDigits(head) ? static_cast<int32_t>(std::stol(std::string(head))) : 0;
}

bool OpenCashBook(dos::RecordFile& book) {
  if (book.Open(kCashBook, CashBookRecord::kSize)) return true;
  if (!book.Create(kCashBook, CashBookRecord::kSize)) return false;
  // The new name must survive a power cut as well as the bookings in it.
  if (!dos::SyncDir()) dos::RunTimeError(dos::DiskWriteError, book.Path());
  return true;
}

BookingPlan PlanBookings(dos::RecordFile& book, const std::vector<BasketRecord>& lines,
                         std::string_view sign, std::string_view receiptNumber,
                         platform::DateTime now) {
  if (now.year < 1999) now.year = 1999;
  const std::string year = ZeroFilled(now.year, 4);
  BookingPlan plan;
  plan.firstIndex = book.Count();
  int64_t next = 0;
  // The last readable number counts; damaged records after it are passed.
  for (int64_t i = plan.firstIndex - 1; i >= 0; --i) {
    std::array<uint8_t, CashBookRecord::kSize> bytes{};
    book.Read(i, bytes);
    const CashBookRecord previous = Decode<CashBookRecord>(bytes);
    if (ReadableBookingNumber(previous.bookingNumber)) {
      if (previous.bookingNumber.substr(9, 4) == year) next = int64_t{BookingSequence(previous.bookingNumber)} + 1;
      break;
    }
    LogEvent("001", "FEHLER: CBASE2.SDB Satz beschaedigt, Nr.:", std::to_string(i + 1));
  }
  CashBookRecord booking;
  booking.sign = std::string(sign);
  booking.date = DateText(now);
  booking.time = TimeText(now);
  booking.receiptNumber = std::string(receiptNumber);
  for (const BasketRecord& line : lines) {
    if (IsCancelledLine(line)) continue;
    booking.bookingNumber = ZeroFilled(next++, 8) + "/" + year;
    booking.amount = line.lineTotal;
    booking.vatRate = line.vatRate;
    booking.quantity = line.quantity;
    booking.text = line.name;
    plan.records.push_back(booking);
  }
  return plan;
}

int AppendBookings(dos::RecordFile& book, const BookingPlan& plan) {
  std::vector<uint8_t> block;
  int64_t at = plan.firstIndex;
  const int64_t count = book.Count();
  for (const CashBookRecord& record : plan.records) {
    const auto bytes = Encode(record);
    if (at < count) {
      // Already there (an earlier attempt got this far): never twice.
      ++at;
      continue;
    }
    block.insert(block.end(), bytes.begin(), bytes.end());
    ++at;
  }
  // One write for what is missing, on disk before the sale counts as booked.
  if (!block.empty()) book.AppendBlock(block);
  book.Sync();
  return static_cast<int>(block.size() / CashBookRecord::kSize);
}

void MarkBookingCancelled(CashBookRecord& record) {
  record.amount = 0;
  record.sign = (record.sign + "(BELEGSTORNO)").substr(0, 20);
  record.text = ("#" + record.text).substr(0, 30);
}

void MarkBookingCancelled(dos::RecordFile& cashBook, int64_t index) {
  std::array<uint8_t, CashBookRecord::kSize> bytes{};
  cashBook.Read(index, bytes);
  CashBookRecord record = Decode<CashBookRecord>(bytes);
  MarkBookingCancelled(record);
  cashBook.Write(index, Encode(record));
  // A cancellation shown as done must not come back after a power cut.
  cashBook.Sync();
}

}  // namespace verkado
