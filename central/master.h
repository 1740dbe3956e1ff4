// Master data from the centre into a shop directory: prices of the shop's
// articles, written through the crash-safe rewrite while the sync holds the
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
  std::vector<std::string> log;   // one line per price changed, kept or left out
};

// The rule where both changed a price: the later change wins. A price change
// the till's journal records (PREIS) after the centre's change time stays,
// and the centre's price is left out for that shop; both are logged. Times
// are compared as written: the till's clock against the server's.
MasterResult ApplyMasterData(PGconn* conn, int64_t fromVersion);

}  // namespace verkado::central
