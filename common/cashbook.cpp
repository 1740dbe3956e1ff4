// Cash-book operations: receipt numbers, booking a basket, cancelling a booking.
#include "common/filenames.h"
#include "common/cashbook.h"

#include <vector>

#include "common/basket.h"
#include "common/texts.h"
#include "platform/console.h"

namespace verkado {
namespace {
constexpr std::string_view kCashBook = files::kCashBook;
constexpr std::string_view kBasket = files::kBasket;

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string ZeroFilled(int64_t n, size_t width) {
  std::string s = std::to_string(n);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

bool OpenOrCreateCashBook(dos::RecordFile& book) {
  if (book.Open(kCashBook, CashBookRecord::kSize)) return true;
  if (book.Create(kCashBook, CashBookRecord::kSize)) {
    // The new name must survive a power cut as well as the bookings in it.
    if (!dos::SyncDir()) dos::RunTimeError(dos::DiskWriteError, book.Path());
    return true;
  }
  platform::WriteLn();
  platform::WriteLn("VerkReports: Fehler bei der Dateierstellung [Cbase2.SDB]");
  platform::WriteLn();
  return false;
}

std::vector<BasketRecord> SaleLines() {
  dos::RecordFile basket;
  std::vector<BasketRecord> lines;
  if (!basket.Open(kBasket, BasketRecord::kSize)) return lines;
  std::vector<uint8_t> bytes;
  basket.ReadBlock(0, basket.Count(), bytes);
  basket.Close();
  for (size_t at = 0; at < bytes.size(); at += BasketRecord::kSize) {
    BasketRecord line = Decode<BasketRecord>(Bytes(bytes).subspan(at, BasketRecord::kSize));
    if (!IsCancelledLine(line)) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

std::string MakeReceiptNumber() { return MomentStamp(platform::Now()); }

int32_t BookingSequence(std::string_view bookingNumber) {
  const std::string_view head = bookingNumber.substr(0, 8);
  return AllDigits(head) ? static_cast<int32_t>(std::stol(std::string(head))) : 0;
}

bool BookBasket(std::string_view sign, std::string_view receiptNumber) {
  dos::RecordFile book;
  if (!OpenOrCreateCashBook(book)) return false;
  const int64_t count = book.Count();
  int64_t next = 0;
  std::string lastYear;
  if (count > 0) {
    std::array<uint8_t, CashBookRecord::kSize> last{};
    book.Read(count - 1, last);
    const CashBookRecord previous = Decode<CashBookRecord>(last);
    next = int64_t{BookingSequence(previous.bookingNumber)} + 1;
    lastYear = previous.bookingNumber.size() > 9 ? previous.bookingNumber.substr(9, 4) : "";
  }
  platform::DateTime now = platform::Now();
  if (now.year < 1999) now.year = 1999;
  const std::string year = ZeroFilled(now.year, 4);
  if (count == 0) lastYear = year;
  if (lastYear != year) next = 0;

  CashBookRecord booking;
  booking.sign = std::string(sign);
  booking.date = DateText(now);
  booking.time = TimeText(now);
  booking.receiptNumber = std::string(receiptNumber);
  std::vector<uint8_t> block;
  for (const BasketRecord& line : SaleLines()) {
    booking.bookingNumber = ZeroFilled(next++, 8) + "/" + year;
    booking.amount = line.lineTotal;
    booking.vatRate = line.vatRate;
    booking.quantity = line.quantity;
    booking.text = line.name;
    const auto bytes = Encode(booking);
    block.insert(block.end(), bytes.begin(), bytes.end());
  }
  // One write for the whole sale, on disk before the sale counts as booked.
  book.AppendBlock(block);
  book.Sync();
  book.Close();
  return true;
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
