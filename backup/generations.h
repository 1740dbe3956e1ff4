// Backup generations of a shop directory: one archive per run, named by date
// and time, the oldest beyond a number dropped; restoring one after the same
// checks. Both hold the shop directory's lock while they work.
#pragma once
#include <string>
#include <vector>

namespace verkado::backup {

// Exit codes of verkado-backup besides 0 (a whole, checked copy) and 5 (the
// shop directory is held by a program).
inline constexpr int kUsage = 1;
inline constexpr int kShopDamaged = 3;  // a record file of the shop is not whole
inline constexpr int kNotWritten = 4;   // the copy could not be written or checked

inline constexpr int kDefaultGenerations = 7;

struct Generation {
  std::string name;
  bool whole = false;
  std::string state;  // "vollständig (N Dateien)" or what is wrong
};

// Who holds the shop directory's lock while a generation is written: the
// backup itself, or its caller (the till's daily close), whose own lock a
// second take in the same process would find held and wait for in vain.
enum class ShopLocking { TakeIt, HeldByCaller };

// Writes one generation of `shop` into `backupDir` (made when missing),
// checks it and keeps the newest `keep` whole generations. `generation`:
// its file name; `message`: what went wrong.
int MakeBackup(const std::string& shop, const std::string& backupDir, int keep, std::string& generation,
               std::string& message, ShopLocking locking = ShopLocking::TakeIt);
// Every generation in `backupDir`, oldest first, each checked.
std::vector<Generation> ListGenerations(const std::string& backupDir);
// Puts generation `name` back into `shop` after checking it; `message` says
// what was done or what went wrong.
int RestoreBackup(const std::string& backupDir, const std::string& name, const std::string& shop,
                  std::string& message);

}  // namespace verkado::backup
