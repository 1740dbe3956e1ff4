// The till's work besides selling: cancellations, and the customer and
// supplier screens that give a sale or an order its partner.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/records.h"

namespace verkado {

// Text at x, y of the work window in the given colours.
void PutText(int x, int y, int fg, int bg, std::string_view text);

// F7 and Ctrl+F7.
void CancelBasketLine();
void CancelReceipt();

// Customers (mode "Kasse").
void CustomerBrowser();
void NewCustomer();
void EditCustomer();                // field navigation over the form of the record being shown
void ShowCustomerForm();
bool EditCustomerField(int no);     // false: left with Escape
void AssignCustomer(int64_t index);
void FindCustomerByNumber(const std::string& text);  // the "#KD" search
CustomerRecord& customerBuffer();   // the record shown or edited

// Suppliers (mode "Bestellung").
void SupplierDatabase();
void NewSupplier();
void EditSupplier();
bool EditSupplierField(int k);      // false: left with Escape
void ShowSupplierForm();
void ShowSupplierValues();
SupplierRecord& supplierBuffer();   // the working record

}  // namespace verkado
