// Checkout of a sale cycle, after F5 and the partner question.
#pragma once

namespace verkado {

// false: the sale could not be booked; nothing was paid, printed or counted
// and the basket stays.
bool Checkout();

}  // namespace verkado
