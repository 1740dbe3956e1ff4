// The sale receipt.
#pragma once

namespace verkado {

// True when the receipt was printed whole; the session is left as it was.
bool PrintReceipt();

}  // namespace verkado
