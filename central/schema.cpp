// Applying the schema's migrations: under an advisory lock, so two programs
// migrating at once apply each one once, and all in one transaction.
#include "central/schema.h"

#include "central/pg.h"

namespace verkado::central {

namespace {
constexpr std::string_view kVersionTable =
    "CREATE TABLE IF NOT EXISTS schema_version (version int PRIMARY KEY, name text NOT NULL, "
    "applied timestamptz NOT NULL DEFAULT now())";
// A transaction-scoped advisory lock is held until COMMIT or ROLLBACK, so a second migrator waits
// here and then reads the version the first one committed.
constexpr std::string_view kMigrationLock = "SELECT pg_advisory_xact_lock(74657)";
}  // namespace

// coalesce makes an empty table read as 0; a failing query gives -1 and its message is dropped.
int SchemaVersion(PGconn* conn) {
  std::string error;
  auto r = Exec(conn, "SELECT coalesce(max(version), 0) FROM schema_version", {}, error);
  if (!r) return -1;
  return std::stoi(Cell(*r, 0, 0));
}

bool Migrate(PGconn* conn, std::vector<std::string>& applied, std::string& error, int upTo) {
  applied.clear();
  if (!ExecScript(conn, "BEGIN", error)) return false;
  // Rolling back also undoes the recorded versions, and `applied` is emptied, so false really
  // means nothing changed. ROLLBACK's own error is discarded so that `error` keeps the first
  // cause.
  auto fail = [&] {
    std::string ignored;
    ExecScript(conn, "ROLLBACK", ignored);
    applied.clear();
    return false;
  };
  // The lock is taken before the version is read, so two programs never both start from the same
  // version.
  if (!ExecScript(conn, kMigrationLock, error) || !ExecScript(conn, kVersionTable, error)) return fail();
  const int at = SchemaVersion(conn);
  if (at < 0) return fail();
  for (const Migration& m : Migrations()) {
    // With at = 3 and upTo = 5, versions 4 and 5 run and 6 waits; migrations run in the list's
    // order.
    if (m.version <= at || m.version > upTo) continue;
    if (!ExecScript(conn, m.sql, error)) {
      error = std::string(m.name) + ": " + error;
      return fail();
    }
    if (!Exec(conn, "INSERT INTO schema_version (version, name) VALUES ($1, $2)",
              {std::to_string(m.version), std::string(m.name)}, error))
      return fail();
    applied.emplace_back(m.name);
  }
  // A failed COMMIT also goes through fail() and returns false.
  return ExecScript(conn, "COMMIT", error) || fail();
}

}  // namespace verkado::central
