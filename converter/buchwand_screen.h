// The one screen of BUCHWAND around the cash-book conversion.
#pragma once

namespace verkado {

// Runs the converter on the current directory under the shop's lock; the
// exit code (0; a held directory ends the program with its code).
int RunBuchwand();

}  // namespace verkado
