// The basket file "WARENKRB.TMP" of one sale cycle: newest line first,
// rewritten through "KORB.TMP" when lines are inserted or removed.
#pragma once
#include <cstdint>
#include <vector>

#include "common/records.h"
#include "platform/files.h"

namespace verkado {

inline constexpr const char* kCancelledLineName = "- Storno -";

dos::RecordFile& BasketFile();  // open during a sale cycle
bool StartBasket();             // creates an empty "warenkrb.tmp" and leaves it open
int64_t BasketCount();
BasketRecord ReadBasketLine(int64_t index);
std::vector<BasketRecord> ReadBasket();  // all lines, record 0 first
// The lines of the basket file, newest first, without cancelled ("- Storno -") lines.
std::vector<BasketRecord> SaleLines();
// The number shown, printed and typed for the line at `index`.
inline int64_t LineNumber(int64_t index, int64_t count) { return count - index; }

// A marker line left by a cancellation; checkout, printing, counting and
// booking pass over it.
bool IsCancelledLine(const BasketRecord& line);

// false: the line is not in the open basket (dropped, or the basket could
// not be opened again, which is logged).
bool InsertBasketLine(const BasketRecord& line);
void MarkLineCancelled(int64_t index);
bool RemoveCancelledLines();  // false: the marker lines stay (logged)
void DiscardBasket();

}  // namespace verkado
