// Supplier records: read, append, update and delete.
#include "common/suppliers.h"

#include "common/filenames.h"
#include "common/moment.h"
#include "common/rewrite.h"

namespace verkado {
namespace {
constexpr size_t kSize = SupplierRecord::kSize;
}  // namespace

dos::RecordFile& SupplierFile() {
  // Bound once, on the first call, to the file HeldRecordFile keeps for files::kSuppliers; every
  // later call returns that same object.
  static dos::RecordFile& file = HeldRecordFile(files::kSuppliers);
  return file;
}

bool OpenSupplierFile(bool& created) {
  return OpenOrCreateRecordFile(SupplierFile(), files::kSuppliers, SupplierRecord::kSize, created);
}

void CloseSupplierFile() {
  CloseHeldFile(SupplierFile());
}

std::string NewSupplierId(const platform::DateTime& t) { return MomentStamp(t); }

SupplierRecord ReadSupplier(int64_t index, dos::RecordFile& file) {
  std::array<uint8_t, kSize> bytes{};
  file.Read(index, bytes);
  return Decode<SupplierRecord>(bytes);
}

void AppendSupplier(const SupplierRecord& record, dos::RecordFile& file) {
  // Writing at index Count() puts the record just past the last one, so the file grows by exactly
  // one record.
  file.Write(file.Count(), Encode(record));
}

void UpdateSupplier(int64_t index, const SupplierRecord& record, dos::RecordFile& file) {
  file.Write(index, Encode(record));
}

bool DeleteSupplier(int64_t index, dos::RecordFile& file) {
  // An index outside the file is refused before any scratch file is made, so a bad index leaves
  // the file untouched.
  if (index < 0 || index >= file.Count()) return false;
  return RewriteRecordFile(file, files::kSupplierScratch, [&](ScratchFile& out) {
    // The predicate is true only at `index`, which marks the one record left out of the copy.
    CopyRecords(file, out, [&](int64_t i, Bytes) { return i == index; });
  });
}

}  // namespace verkado
