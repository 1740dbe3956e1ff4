// Master data from the centre into a shop directory: articles and customers,
// written through the crash-safe rewrite while the sync holds the
// shop lock, so never under a running till.
#pragma once
#include <libpq-fe.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verkado::central {

// The sync's own state file in the shop directory, and its scratch name.
inline constexpr std::string_view kStateFile = "VSYNC.STA";
inline constexpr std::string_view kStateScratch = "VSYNC.TMP";
// The value of "key=" in the state file ("" when it is not there).
std::string ReadStateValue(std::string_view key);
// The master data version the shop has taken ("master=" of the state file).
int64_t ReadStateMasterVersion();

enum class MasterStatus {
  UpToDate,  // nothing newer at the centre
  Applied,   // the changes are in the shop's files
  ShopHeld,  // a till holds the shop: later
  NoServer,  // the centre could not be asked
  Failed,    // the shop's files could not be written; nothing changed
};
struct MasterResult {
  MasterStatus status = MasterStatus::UpToDate;
  int64_t version = 0;            // the version now taken
  std::vector<std::string> log;   // one line per record added or changed, price kept, left out
};

// A field the centre holds for the shops: the verkado-central option, the
// column, and the longest text the shop's record takes (0: a number).
struct MasterField {
  std::string_view option;
  std::string_view column;
  size_t maxLength;
};
const std::vector<MasterField>& ArticleFields();   // the key artnr (15) apart
const std::vector<MasterField>& CustomerFields();  // the key number apart
inline constexpr size_t kArticleNumberLength = 15;

// Central articles the shop lacks are appended, customers likewise (by
// number); changed ones are updated field by field where the centre holds a
// value. Every other record and its order stay byte for byte; the till's
// stock and a customer's purchase statistics are never written.
// The rule where both changed a price: the later change wins. A price change
// the till's journal records (PREIS) after the centre's change time stays,
// and the centre's price is left out for that shop; both are logged. Times
// are compared as written: the till's clock against the server's. The till
// journals no other change of an article or customer, so for those fields
// the centre's change is the later one known; the old value is logged.
// Articles are written before customers; the version is taken only when both
// are written, so a failure is made good by the next round.
MasterResult ApplyMasterData(PGconn* conn, int64_t fromVersion);

}  // namespace verkado::central
