// The discount dialogue of a line and of the whole sale.
#pragma once

namespace verkado {

// One round of the discount dialogue: the price to charge, or a correction asked for.
struct DiscountAnswer {
  double price = 0;
  bool retry = false;
};
DiscountAnswer DiscountDialog(double amount);
double RunDiscountLoop(double amount);  // repeats the dialogue while a correction is asked for

}  // namespace verkado
