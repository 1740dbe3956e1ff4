// The cash drawer, opened at checkout.
#pragma once

namespace verkado {

void OpenCashDrawer();

}  // namespace verkado
