// The start after an abnormal end: the sale the till was in is given back or
// completed from its journal, logged, and the cashier is told.
#pragma once

namespace verkado {

// Runs before the first login, with the record files open. true when there
// was an interrupted sale (its box was shown; the caller redraws).
bool RecoverInterruptedSale();

}  // namespace verkado
