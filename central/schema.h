// The central schema: numbered migrations applied in order, each once, and
// the version the database is at.
#pragma once
#include <libpq-fe.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace verkado::central {

struct Migration {
  int version;
  std::string_view name;
  std::string_view sql;
};
const std::vector<Migration>& Migrations();

// Applies every migration above the database's version (up to `upTo`) in
// one transaction and records each; `applied` names them. false: nothing
// changed, `error`.
bool Migrate(PGconn* conn, std::vector<std::string>& applied, std::string& error, int upTo = INT_MAX);
// The highest version applied (0: none); -1 when it cannot be read.
int SchemaVersion(PGconn* conn);

}  // namespace verkado::central
