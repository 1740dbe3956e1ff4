// The end of the till: confirmation, stock given back, logout, exit batch file.
#pragma once
#include "common/records.h"


namespace verkado {

// Asks before a filled basket is thrown away; true when the end may go on.
bool ConfirmEnd();
// F10 (setup false) and Ctrl+F10 (setup true). Returns only when the
// confirmation was refused.
void EndTill(bool setup);
// Closes the held files, says goodbye, writes "VerkExit.BAT", ends with 0.
[[noreturn]] void EndProgram();

}  // namespace verkado
