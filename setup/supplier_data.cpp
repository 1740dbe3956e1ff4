// The texts the supplier manager makes from a supplier: its id and list line.
#include <string>

#include "common/texts.h"
#include "setup/supplier_manager.h"

namespace verkado {

std::string ManagerSupplierId(const platform::DateTime& t) {
  return TwoDigits(t.day) + TwoDigits(t.month) + std::to_string(t.year) + TwoDigits(t.hour) +
         TwoDigits(t.minute) + TwoDigits(t.second) + std::to_string(t.hundredths);
}

std::string SupplierListLine(const std::string& company, const std::string& postcode,
                             const std::string& city, const std::string& contact) {
  std::string line = company + ", " + postcode + " " + city + ", " + contact;
  if (line.size() > 69) return line.substr(0, 66) + "...";
  line.resize(69, ' ');
  return line;
}

}  // namespace verkado
