// The one screen of BUCHWAND around the cash-book conversion.
#pragma once

namespace verkado {

// Runs the converter on the current directory; the exit code (always 0).
int RunBuchwand();

}  // namespace verkado
