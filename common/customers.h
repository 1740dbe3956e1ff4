// The customer file "kunden.sdb": records by position, new customers, the
// sort by last name, purchase statistics and the partner data of a sale.
#pragma once
#include <cstdint>
#include <string>

#include "common/log.h"
#include "common/records.h"
#include "platform/files.h"

namespace verkado {

// The file the till holds open for its run; the operations take another one
// for tools and tests.
dos::RecordFile& CustomerFile();
bool OpenCustomerFile(bool& created);  // created empty when missing
void CloseCustomerFile();

CustomerRecord ReadCustomer(int64_t index, dos::RecordFile& file = CustomerFile());
void WriteCustomer(int64_t index, const CustomerRecord& record,
                   dos::RecordFile& file = CustomerFile());
void AppendCustomer(const CustomerRecord& record, dos::RecordFile& file = CustomerFile());

// Ascending by lastName, byte-wise; equal names keep their order. When any
// record moves, the sorted file replaces the old one whole through
// "KUNDEN.TMP" and the file is opened again. false: the scratch file could
// not be made; the file is then unchanged.
bool SortCustomersByName(dos::RecordFile& file = CustomerFile());

// max(1000, largest number in the file) + 1.
int32_t NextCustomerNumber(dos::RecordFile& file = CustomerFile());

// One more sale of `amount` to the customer at `index`, dated today.
void RecordPurchase(int64_t index, double amount, dos::RecordFile& file = CustomerFile());

// The partner data of a sale derived from a customer record.
struct CustomerPartner {
  std::string line1, line2, line3, line4;  // each at most 30 characters
  int32_t number = 0;
  std::string numberText;
  int discount = 0;
  int64_t index = -1;
};
CustomerPartner PartnerFromCustomer(const CustomerRecord& record, int64_t index);

}  // namespace verkado
