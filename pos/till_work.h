// The till's work besides selling: cancellations, and the customer and
// supplier screens that give a sale or an order its partner.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/records.h"

namespace verkado {

// Text at x, y of the work window in the given colours.
void PutText(int x, int y, int fg, int bg, std::string_view text);

// The list screen of the customer and supplier databases.
enum class ListChoice { Cancel, Choose, New, Edit, Staff };
struct PartnerList {
  std::array<std::string_view, 3> hints;        // at column 41 of rows 14 to 16
  std::function<std::string(int64_t)> entry;    // the text of record i
  bool staffKey = false;                        // F3 chooses a staff purchase
};
// Clears rows 10 to 20 and draws the title band (row 13) and the green band (row 17).
void DrawPartnerListFrame(std::string_view title);
// Shows the records from `top` on and reads keys until one chooses; Up and Down move `top`.
ListChoice BrowsePartnerList(int64_t& top, int64_t count, const PartnerList& list);
// The selection walks fields 1 to 12 (Up, Down, wrapping); Enter edits the
// selected field and moves on; Escape ends.
void NavigateFormFields(const std::function<bool(int)>& edit, const std::function<void(int, bool)>& show);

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
