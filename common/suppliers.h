// The supplier file "LBASE.SDB": records by position, new suppliers with
// their moment-stamp id, updates in place and deletion through "LBase.TMP".
#pragma once
#include <cstdint>
#include <string_view>

#include "common/filenames.h"
#include "common/log.h"
#include "common/records.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace verkado {

// The id of a supplier created at moment t (MomentStamp).
std::string NewSupplierId(const platform::DateTime& t);

// The file the till holds open for its run; the operations take another one
// for setup and tests.
dos::RecordFile& SupplierFile();
bool OpenSupplierFile(bool& created);  // created empty when missing
void CloseSupplierFile();

SupplierRecord ReadSupplier(int64_t index, dos::RecordFile& file = SupplierFile());
void AppendSupplier(const SupplierRecord& record, dos::RecordFile& file = SupplierFile());
void UpdateSupplier(int64_t index, const SupplierRecord& record,
                    dos::RecordFile& file = SupplierFile());
// Every record but the one at `index`, in order, through the scratch file put
// in place in one step; `file` is open on the new file afterwards. false: the
// scratch file could not be made or put in place; nothing changed.
bool DeleteSupplier(int64_t index, dos::RecordFile& file = SupplierFile());

}  // namespace verkado
