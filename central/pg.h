// The one home of the PostgreSQL client: plain libpq behind small owners that
// close connections and free results however a routine is left.
#pragma once
#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verkado::central {

struct ConnCloser {
  void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultFreer {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Conn = std::unique_ptr<PGconn, ConnCloser>;
using Result = std::unique_ptr<PGresult, ResultFreer>;

// A connection after its handshake, or nullptr and the server's reason.
Conn Connect(const std::string& conninfo, std::string& error);

// One statement with text parameters ($1, $2, ...). nullopt: it failed and
// `error` holds the server's message (the connection may be gone).
std::optional<Result> Exec(PGconn* conn, std::string_view sql, const std::vector<std::string>& params,
                           std::string& error);
// Statements without parameters, several parted by ';' allowed.
bool ExecScript(PGconn* conn, std::string_view sql, std::string& error);

std::string Cell(const Result& r, int row, int col);
bool IsNull(const Result& r, int row, int col);

// The connection string: the environment variable VERKADO_CENTRAL, else the
// first line of the settings file that is not empty or a '#' comment.
inline constexpr const char* kConnEnv = "VERKADO_CENTRAL";
inline constexpr std::string_view kConnFile = "/etc/verkado/central.conf";
std::optional<std::string> ConnectionString(std::string& error);

}  // namespace verkado::central
