// The printer port and the text pieces shared by the receipt and the lists.
#pragma once
#include <string>
#include <string_view>

namespace verkado {

std::string PrinterPortName();  // the "druckerport" setting as a port name
bool OpenPrinter();             // with the not-ready dialogue; false: the cashier gave up
void ClosePrinter();
bool PrintLine(std::string_view text);  // text + CR LF; false when the device refused
void PrintFormFeed();

std::string PadLeft(const std::string& s, size_t width);
std::string LineNumberText(size_t number);  // "07", "12"
std::string QuantityText(int quantity);     // "   3 Stk."
bool IsPageEnd(size_t lineNumber);          // after lines 26, 51, 76, ...

}  // namespace verkado
