// The basket on rows 10-21 and the dialogue area at the top left.
#include "pos/sale.h"

namespace verkado {

void ShowBasket() {}
void ClearDialogArea() {}

}  // namespace verkado
