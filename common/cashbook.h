// The cash book "CBASE2.SDB": receipt numbers, booking a basket with running
// numbers per year, and the cancellation mark of a booking.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/moment.h"
#include "common/records.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace verkado {

std::string MakeReceiptNumber();  // MomentStamp of the clock now

// Appends one booking per basket line of "warenkrb.tmp" (cancelled marker
// lines excepted) and flushes the cash book to disk before it returns.
// False when the cash book could neither be opened nor created; the screen
// message is shown then.
bool BookBasket(std::string_view sign, std::string_view receiptNumber);

// The running number of a booking number text "00000041/2000"; 0 when its
// first eight characters are not a number.
int32_t BookingSequence(std::string_view bookingNumber);

void MarkBookingCancelled(CashBookRecord& record);
// Reads booking `index`, marks it cancelled, writes it back in place and
// flushes it.
void MarkBookingCancelled(dos::RecordFile& cashBook, int64_t index);

}  // namespace verkado
