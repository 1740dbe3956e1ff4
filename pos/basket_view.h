// The basket on rows 10-21 with its scroll window and total, and the
// dialogue area at the top left.
#pragma once
#include <string_view>

namespace verkado {

void ShowBasket();       // rows 10-21 of the work window, and the large total
void ClearDialogArea();  // columns 1-20 of rows 1-5
// Writes text at column 1 of dialogue row y (1-5) in the given colours.
void WriteDialogRow(int y, int fg, int bg, std::string_view text);

}  // namespace verkado
