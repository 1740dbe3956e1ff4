// The customer screens of mode "Kasse", and the text writer the partner
// screens share.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/records.h"

namespace verkado {

// Text at x, y of the work window in the given colours.
void PutText(int x, int y, int fg, int bg, std::string_view text);

void CustomerBrowser();
void NewCustomer();
void EditCustomer();                // field navigation over the form of the record being shown
void ShowCustomerForm();
bool EditCustomerField(int no);     // false: left with Escape
void AssignCustomer(int64_t index);
void FindCustomerByNumber(const std::string& text);  // the "#KD" search
CustomerRecord& customerBuffer();   // the record shown or edited

}  // namespace verkado
