// The text pieces shared by the receipt and the lists (the port itself is
// common/printer.h).
#pragma once
#include <string>
#include <string_view>

#include "common/printer.h"

namespace verkado {

std::string PadLeft(const std::string& s, size_t width);
std::string LineNumberText(size_t number);  // "07", "12"
std::string QuantityText(int quantity);     // "   3 Stk."
bool IsPageEnd(size_t lineNumber);          // after lines 26, 51, 76, ...

}  // namespace verkado
