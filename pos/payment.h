// The payment dialogue of checkout.
#pragma once

namespace verkado {

void PaymentDialog();

}  // namespace verkado
