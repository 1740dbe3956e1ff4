// The stock report LIEFERCheck.
#pragma once

namespace verkado {

void LIEFERCheck();

}  // namespace verkado
