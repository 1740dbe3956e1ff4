// Checkout of a sale cycle: discount, payment, drawer, booking, printing.
#include "pos/sale.h"

namespace verkado {

void Checkout() {}

}  // namespace verkado
