// libpq behind owners: connecting, statements with parameters, reading cells,
// and where the connection string comes from.
#include "central/pg.h"

#include <cstdlib>
#include <fstream>

namespace verkado::central {

namespace {

// Strips spaces, tabs, CR and LF from both ends, so " x\n" becomes "x"; a string made only of
// these becomes "".
std::string Trimmed(std::string s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// libpq's messages end in a line break; trimming turns them into a one-line reason for `error`.
std::string ErrorOf(PGconn* conn) {
  return Trimmed(PQerrorMessage(conn));
}

}  // namespace

// PQconnectdb gives null only when it cannot allocate; any other failure still yields a handle
// whose status is checked here, and returning nullptr lets the Conn owner finish that handle.
Conn Connect(const std::string& conninfo, std::string& error) {
  Conn conn(PQconnectdb(conninfo.c_str()));
  if (!conn) {
    error = "out of memory";
    return nullptr;
  }
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    error = ErrorOf(conn.get());
    return nullptr;
  }
  // Dates come back as YYYY-MM-DD whatever the server's default is.
  PGresult* r = PQexec(conn.get(), "SET client_min_messages = warning; SET datestyle = ISO");
  PQclear(r);
  return conn;
}

std::optional<Result> Exec(PGconn* conn, std::string_view sql, const std::vector<std::string>& params,
                           std::string& error) {
  // The c_str pointers stay valid for the call because `params` outlives it; passing null types,
  // lengths and formats makes every parameter text and the result text.
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const std::string& p : params) values.push_back(p.c_str());
  const std::string text(sql);
  Result r(PQexecParams(conn, text.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                        nullptr, 0));
  // A null result (out of memory) is treated like a fatal error.
  const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    // The result's own message comes first; when there is no result or its message is empty, the
    // connection's message is used, for instance after the link dropped.
    error = r ? Trimmed(PQresultErrorMessage(r.get())) : "";
    if (error.empty()) error = ErrorOf(conn);
    return std::nullopt;
  }
  return r;
}

// PQexec without parameters lets one string hold several ';'-separated statements; only the last
// statement's result is returned and checked.
bool ExecScript(PGconn* conn, std::string_view sql, std::string& error) {
  const std::string text(sql);
  Result r(PQexec(conn, text.c_str()));
  const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return true;
  error = r ? Trimmed(PQresultErrorMessage(r.get())) : "";
  if (error.empty()) error = ErrorOf(conn);
  return false;
}

std::string Cell(const Result& r, int row, int col) { return PQgetvalue(r.get(), row, col); }
bool IsNull(const Result& r, int row, int col) { return PQgetisnull(r.get(), row, col) != 0; }

std::optional<std::string> ConnectionString(std::string& error) {
  // A set but empty variable falls through to the file.
  if (const char* env = std::getenv(kConnEnv); env != nullptr && *env != '\0') return std::string(env);
  std::ifstream in{std::string(kConnFile)};
  if (!in) {
    error = std::string("no connection: set ") + kConnEnv + " or write a libpq connection string into " +
            std::string(kConnFile);
    return std::nullopt;
  }
  std::string line;
  // Only the first line that is neither empty after trimming nor starting with '#' counts; any
  // lines after it are ignored.
  while (std::getline(in, line)) {
    line = Trimmed(line);
    if (!line.empty() && line[0] != '#') return line;
  }
  error = "no connection string in " + std::string(kConnFile);
  return std::nullopt;
}

}  // namespace verkado::central
