// Arbitrary text as each of the four CSV imports' input file (the first byte
// picks which): the import reads it through the line parser and the field
// conversions, and the record file it leaves holds one whole record a line;
// a text with nothing to import leaves the record file as it was.
#include <cstdint>
#include <span>
#include <string>

#include "common/filenames.h"
#include "common/records.h"
#include "fuzz/fuzz_shop.h"
#include "journal/entry.h"
#include "platform/files.h"
#include "setup/csv_import.h"

namespace {

using namespace verkado;

struct Import {
  const char* text;
  std::string_view target;
  size_t recordSize;
  ImportResult (*run)(const ImportProgress&, int64_t*);
};

ImportResult Articles(const ImportProgress& p, int64_t* n) { return ImportArticles(p, nullptr, n); }
ImportResult Suppliers(const ImportProgress& p, int64_t* n) { return ImportSuppliers(p, n); }
ImportResult Customers(const ImportProgress& p, int64_t* n) { return ImportCustomers(p, n); }
ImportResult Users(const ImportProgress& p, int64_t* n) { return ImportUsers(p, nullptr, n); }

constexpr Import kImports[] = {
    {"improduk.csv", files::kArticles, ArticleRecord::kSize, &Articles},
    {"IMLIEFER.csv", files::kSuppliers, SupplierRecord::kSize, &Suppliers},
    {"exkunden.csv", files::kCustomers, CustomerRecord::kSize, &Customers},
    {"imuser.csv", files::kUsers, UserRecord::kSize, &Users},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzshop::EnterScratchShop();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Import& import = kImports[data[0] % 4];
  // Each import adds a journal entry; over millions of inputs the journal
  // would grow without end in the memory-backed scratch shop.
  dos::DeleteFile(verkado::journal::kJournalFile);
  fuzzshop::PutFile(import.text, std::span<const uint8_t>(data + 1, size - 1));
  const int64_t before = dos::FileSize(import.target);
  int64_t written = -1;
  const ImportResult result = import.run({}, &written);
  if (result == ImportResult::NothingToImport) {
    const int64_t after = dos::FileSize(import.target);
    // The user import makes a missing user list first, empty, so that the new
    // one is private from its creation on; anything else stays as it was.
    const bool madeEmpty = before < 0 && after == 0 && import.target == files::kUsers;
    fuzzshop::Require(after == before || madeEmpty, "an import with nothing to import changed the record file");
    return 0;
  }
  fuzzshop::Require(result == ImportResult::Done, "an import did not finish");
  fuzzshop::Require(dos::FileSize(import.target) == written * static_cast<int64_t>(import.recordSize),
                    "the record file does not hold the records written");
  return 0;
}
