// The basket on rows 10-21 with its scroll window and total, the dialogue
// area at the top left, and the text pieces the lists share with it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace verkado {

void ShowBasket();       // rows 10-21 of the work window, and the large total
void ClearDialogArea();  // columns 1-20 of rows 1-5
// Writes text at column 1 of dialogue row y (1-5) in the given colours.
void WriteDialogRow(int y, int fg, int bg, std::string_view text);

std::string PadLeft(const std::string& s, size_t width);
std::string LineNumberText(size_t number);  // "07", "12"

}  // namespace verkado
