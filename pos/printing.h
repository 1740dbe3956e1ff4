// The till's documents: the document head, the order and delivery-note list,
// and the text pieces they share with the receipt and the basket (the port is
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

bool PrintHeader();  // the document head
void PrintList();    // the order or delivery-note list

}  // namespace verkado
