// The supplier manager of setup: list, form, new supplier and deletion.
#pragma once
#include <string>

#include "platform/clock.h"

namespace verkado {

// The id of a supplier added in setup: day, month, year, hour, minute and
// second with two digits (the year four), then the hundredths without a
// leading zero: 15 or 16 characters.
std::string ManagerSupplierId(const platform::DateTime& t);

// The list line of a supplier, 69 characters.
std::string SupplierListLine(const std::string& company, const std::string& postcode,
                             const std::string& city, const std::string& contact);

// The screen; returns to the menu after Esc.
void SupplierManager();

}  // namespace verkado
