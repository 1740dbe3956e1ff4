// Printing the report store.
#pragma once

namespace verkado {

// Prints the store on LPT1, 59 lines a page. False when nothing was printed
// in full: no store, or the printer given up on.
bool PrintReport();

}  // namespace verkado
