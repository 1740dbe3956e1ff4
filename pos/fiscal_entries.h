// The till's entries in the fiscal journal: the sale's (planned with the
// sale, see sale_journal.h) and those of its other business events.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/cashbook.h"
#include "common/records.h"
#include "journal/journal_file.h"

namespace verkado {

// The entry of a booked sale or staff purchase: its bookings with the basket
// lines they come from, the amounts printed and the payment.
journal::EntryInput SaleEntry(const BookingPlan& bookings, const std::vector<BasketRecord>& lines);

// Appends an entry of the logged-in user; a journal that cannot be written is
// logged (event 902 and fehler.txt) and false.
bool JournalEvent(std::string_view kind, journal::Data data);
// The entry of a receipt cancellation: the receipt and each booking with its
// amount before the cancellation. Written before the bookings are marked.
bool JournalReceiptCancellation(dos::RecordFile& book, std::string_view receipt, const std::vector<int64_t>& bookings);
// A price change, a goods receipt, a line taken out of the open sale.
void JournalPriceChange(const ArticleRecord& article, double oldPrice);
void JournalGoodsReceipt(const ArticleRecord& article, int quantity);
void JournalLineCancelled(const BasketRecord& line);

// At start, after an interrupted sale is settled: a receipt cancellation
// left half done is completed, a damaged end of the journal is reported
// (event 010, a box) and a new segment begun; then the start entry.
void CheckFiscalJournalAtStart();
// A receipt cancellation is entered in the journal before its bookings are
// marked, and the power may go in between. When the journal ends with such
// an entry, the bookings it names that the cash book does not yet show as
// cancelled are marked now: the flushed entry is the record of the
// cancellation the cashier confirmed, and journal and cash book agree again.
void CompleteInterruptedCancellation();

}  // namespace verkado
