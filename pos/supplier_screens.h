// The supplier screens of mode "Bestellung".
#pragma once
#include "common/records.h"

namespace verkado {

void SupplierDatabase();
void NewSupplier();
void EditSupplier();
bool EditSupplierField(int k);      // false: left with Escape
void ShowSupplierForm();
void ShowSupplierValues();
SupplierRecord& supplierBuffer();   // the working record

}  // namespace verkado
