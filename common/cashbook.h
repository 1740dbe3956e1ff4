// The cash book "CBASE2.SDB": receipt numbers, booking a basket with running
// numbers per year, and the cancellation mark of a booking.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/moment.h"
#include "common/records.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace verkado {

std::string MakeReceiptNumber();  // MomentStamp of the clock now

// Opens "Cbase2.sdb" for update, creating it when missing. False when it can
// be neither opened nor created; nothing is shown.
bool OpenCashBook(dos::RecordFile& book);

// The bookings of one sale and the place they go to: record `firstIndex` on.
struct BookingPlan {
  int64_t firstIndex = 0;
  std::vector<CashBookRecord> records;
};
// Numbers the lines after the last readable booking number; a damaged record
// passed on the way (a number that is not "NNNNNNNN/YYYY") is reported in the
// event log and never restarts the numbering.
BookingPlan PlanBookings(dos::RecordFile& book, const std::vector<BasketRecord>& lines,
                         std::string_view sign, std::string_view receiptNumber,
                         platform::DateTime now);
// Writes the bookings of the plan that are not in the cash book yet and
// flushes it; a booking already there is never written twice. Gives the
// number of bookings written now.
int AppendBookings(dos::RecordFile& book, const BookingPlan& plan);

// The running number of a booking number text "00000041/2000"; 0 when its
// first eight characters are not a number.
int32_t BookingSequence(std::string_view bookingNumber);

void MarkBookingCancelled(CashBookRecord& record);
// Reads booking `index`, marks it cancelled, writes it back in place and
// flushes it.
void MarkBookingCancelled(dos::RecordFile& cashBook, int64_t index);

}  // namespace verkado
