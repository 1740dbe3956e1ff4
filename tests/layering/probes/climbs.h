// A probe for the include check: reaches the till's header by climbing out
// of its folder, which the check must refuse.
#pragma once
#include "../../../pos/sale.h"
