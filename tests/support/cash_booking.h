// One booking of a small test shop's cash book, as checkout books a piece
// sold by Anna: the journal tests hold their journals against these.
#pragma once
#include <cstdint>
#include <string>

#include "common/records.h"

namespace verkado::testing {

// Booking `n` ("0000000n/2000") of `receipt`: one piece of "`article` n" at
// `amount`, 15.07.2000 09:05.
inline CashBookRecord CashBooking(int n, double amount, const std::string& receipt, int16_t vatRate,
                                  const std::string& article) {
  CashBookRecord r;
  r.bookingNumber = "0000000" + std::to_string(n) + "/2000";
  r.amount = amount;
  r.vatRate = vatRate;
  r.quantity = 1;
  r.text = article + " " + std::to_string(n);
  r.sign = "Anna";
  r.date = "15.07.2000";
  r.time = "09:05";
  r.receiptNumber = receipt;
  return r;
}

}  // namespace verkado::testing
