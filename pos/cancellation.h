// Cancelling a basket line (F7) and a booked receipt (Ctrl+F7).
#pragma once

namespace verkado {

void CancelBasketLine();
void CancelReceipt();

}  // namespace verkado
