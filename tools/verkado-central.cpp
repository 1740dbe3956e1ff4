// verkado-central: the owner's side of the central database: creating or
// updating its schema, the reports, and central articles, prices and
// customers for the shops.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "central/master.h"
#include "central/pg.h"
#include "central/report.h"
#include "central/schema.h"
#include "platform/cp437.h"

namespace {

using namespace verkado::central;

// Printed to stdout for --help and to stderr for any usage error.
constexpr const char* kUsage =
    "usage: verkado-central COMMAND\n"
    "  migrate                                   create or update the schema\n"
    "  turnover --from YYYY-MM-DD --to YYYY-MM-DD [--csv]\n"
    "                                            turnover per branch, till, day and VAT rate\n"
    "  stock [--csv]                             stock per article and branch\n"
    "  reorder [--at-most N] [--csv]             articles with stock at most N (default 0)\n"
    "  price ARTNR PRICE [TEXT]                  a central price, sent to every shop\n"
    "  article ARTNR [--name T] [--price P] [--vat N] [--supplier S] [--order-number O]\n"
    "                [--purchase-price P]        a central article, new or changed (a new one\n"
    "                                            needs --price); sent to every shop\n"
    "  customer NUMBER [--salutation T] [--first-name T] [--last-name T] [--street T]\n"
    "                [--postcode T] [--city T] [--phone T] [--fax T] [--email T]\n"
    "                [--birthday T] [--notes T] [--discount N]\n"
    "                                            a central customer, new or changed\n"
    "  till ID [--branch B] [--name N] [--release] [--role ROLE | --unbind]\n"
    "                                            a till's branch and name; --release lets the\n"
    "                                            next shop shipping under ID take it (a moved\n"
    "                                            shop directory); --role: only the database\n"
    "                                            role ROLE may ship under ID\n"
    "Connection: a libpq connection string in VERKADO_CENTRAL, else the first line\n"
    "of /etc/verkado/central.conf that is not a '#' comment. Every command needs\n"
    "the role that owns the schema (shop roles may only ship).\n";

// Checks only the YYYY-MM-DD shape; "2024-02-30" passes here.
bool IsDay(const std::string& s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Returns 1 so callers can pass it straight on as the exit code.
int Usage() {
  std::fputs(kUsage, stderr);
  return 1;
}

// A missing table means the report failed, and the exit code is 2. Otherwise the table is written
// to stdout as CSV or as text.
int Print(const std::optional<Table>& t, bool csv, const std::string& error) {
  if (!t) {
    std::fprintf(stderr, "verkado-central: %s\n", error.c_str());
    return 2;
  }
  const std::string text = csv ? CsvTable(*t) : TextTable(*t);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

// Exit code 2 on failure. On success each applied name is printed, then the resulting schema
// version.
int RunMigrate(PGconn* conn) {
  std::vector<std::string> applied;
  std::string error;
  if (!verkado::central::Migrate(conn, applied, error)) {
    std::fprintf(stderr, "verkado-central: migration failed, nothing changed: %s\n", error.c_str());
    return 2;
  }
  for (const std::string& name : applied) std::printf("applied %s\n", name.c_str());
  std::printf("schema version %d\n", SchemaVersion(conn));
  return 0;
}

// args is "price", ARTNR, PRICE and an optional TEXT, so three or four entries. Any PRICE text
// that the numeric cast rejects makes Exec fail, and the exit code is 2.
int Price(PGconn* conn, const std::vector<std::string>& args) {
  if (args.size() < 3 || args.size() > 4) return Usage();
  std::string error;
  // $3 is '' when no TEXT was given: a new article is then inserted with an empty text, while an
  // existing one keeps its text. Every call stamps both change times and draws a new version.
  const bool ok = Exec(conn,
                       "INSERT INTO articles (artnr, text, price) VALUES ($1, $3, $2::numeric) "
                       "ON CONFLICT (artnr) DO UPDATE SET price = excluded.price, "
                       "text = CASE WHEN $3 = '' THEN articles.text ELSE excluded.text END, "
                       "changed = localtimestamp, price_changed = localtimestamp, "
                       "version = nextval('master_version')",
                       {args[1], args[2], args.size() == 4 ? args[3] : ""}, error)
                      .has_value();
  if (!ok) {
    std::fprintf(stderr, "verkado-central: price not set: %s\n", error.c_str());
    return 2;
  }
  return 0;
}

// `ARTNR --option value ...` into one row of `table`: a new row, or the
// fields given changed. Every change takes a new master data version.
int SetMaster(PGconn* conn, const std::vector<std::string>& args, const char* table, const char* key,
              size_t keyLength, const std::vector<MasterField>& fields) {
  // args is the command, the key, then option/value pairs, so the size has to be even and at least
  // 2. "article 4711 --price" has size 3 and is refused.
  if (args.size() < 2 || args.size() % 2 != 0) return Usage();
  // Lengths are measured in code-page-437 bytes after conversion. A keyLength of 0, as for
  // customers, means no limit.
  if (args[1].empty() || (keyLength > 0 && platform::cp437::FromUtf8(args[1]).size() > keyLength)) {
    std::fprintf(stderr, "verkado-central: %s is empty or longer than the shop's %zu characters\n", key, keyLength);
    return 1;
  }
  std::vector<std::string> params{args[1]};
  std::string columns = key, values = "$1", updates;
  for (size_t i = 2; i < args.size(); i += 2) {
    // Only options listed in `fields` are accepted; any other word prints the usage.
    const auto f = std::find_if(fields.begin(), fields.end(), [&](const MasterField& m) { return m.option == args[i]; });
    if (f == fields.end()) return Usage();
    const std::string& value = args[i + 1];
    // A maxLength of 0 means the field has no length limit.
    if (f->maxLength > 0 && platform::cp437::FromUtf8(value).size() > f->maxLength) {
      std::fprintf(stderr, "verkado-central: %s is longer than the shop's %zu characters\n", args[i].c_str(),
                   f->maxLength);
      return 1;
    }
    params.push_back(value);
    const std::string column(f->column);
    columns += ", " + column;
    // The placeholder number is the parameter count after the push, so the first option becomes
    // $2.
    values += ", $" + std::to_string(params.size());
    // Each update ends in ", ", which the fixed "changed = ..." tail completes. "article 4711
    // --price 2.50" gives "price = excluded.price, price_changed = localtimestamp, changed = ...".
    updates += column + " = excluded." + column + ", ";
    if (column == "price") updates += "price_changed = localtimestamp, ";
  }
  std::string error;
  // With only the key given, updates is empty: a new row holds just the key, and an existing one
  // only gets a new change time and version.
  const std::string sql = "INSERT INTO " + std::string(table) + " (" + columns + ") VALUES (" + values +
                          ") ON CONFLICT (" + key + ") DO UPDATE SET " + updates +
                          "changed = localtimestamp, version = nextval('master_version')";
  if (!Exec(conn, sql, params, error)) {
    std::fprintf(stderr, "verkado-central: %s %s not set: %s\n", args[0].c_str(), args[1].c_str(), error.c_str());
    return 2;
  }
  return 0;
}

// args is "till", ID, then options. Any unknown word, a value-taking option with no value, or
// --role with an empty value prints the usage.
int Till(PGconn* conn, const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage();
  std::string branch, name;
  bool release = false, bind = false, unbind = false;
  std::string role;
  for (size_t i = 2; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "--branch" && hasValue) branch = args[++i];
    else if (args[i] == "--role" && hasValue && !args[i + 1].empty()) {
      bind = true;
      role = args[++i];
    } else if (args[i] == "--unbind") unbind = true;
    else if (args[i] == "--name" && hasValue) name = args[++i];
    else if (args[i] == "--release") release = true;
    else return Usage();
  }
  // Binding and unbinding in one call contradict each other.
  if (bind && unbind) return Usage();
  std::string error;
  // An id bound before its first shipment waits, released, for its shop.
  if (bind && !Exec(conn, "INSERT INTO tills (id, fingerprint) VALUES ($1, '') ON CONFLICT (id) DO NOTHING",
                    {args[1]}, error)) {
    std::fprintf(stderr, "verkado-central: till not changed: %s\n", error.c_str());
    return 2;
  }
  // An empty parameter leaves its column unchanged. $4 'yes' clears the fingerprint; $5 selects
  // setting the role to $6, setting it to NULL, or keeping it.
  auto r = Exec(conn,
                "UPDATE tills SET branch = CASE WHEN $2 = '' THEN branch ELSE $2 END, "
                "name = CASE WHEN $3 = '' THEN name ELSE $3 END, "
                "fingerprint = CASE WHEN $4 = 'yes' THEN '' ELSE fingerprint END, "
                "role = CASE WHEN $5 = 'bind' THEN $6 WHEN $5 = 'unbind' THEN NULL ELSE role END WHERE id = $1",
                {args[1], branch, name, release ? "yes" : "no", bind ? "bind" : unbind ? "unbind" : "", role}, error);
  if (!r) {
    std::fprintf(stderr, "verkado-central: till not changed: %s\n", error.c_str());
    return 2;
  }
  // PQcmdTuples gives the number of changed rows as text, and anything other than "1" means no
  // till has this ID. With no options the UPDATE changes nothing and serves only as this existence
  // check.
  if (std::string(PQcmdTuples(r->get())) != "1") {
    std::fprintf(stderr, "verkado-central: no till %s\n", args[1].c_str());
    return 2;
  }
  return 0;
}

}  // namespace

// Exit codes: 0 success, 1 usage or connection-string error, 2 connection or database failure.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 1 : 0;
  }
  bool csv = false;
  std::string from, to;
  int atMost = 0;
  const std::string& command = args[0];
  // The report options are checked here, before connecting. The other commands check their own
  // arguments after the connection is made.
  if (command == "turnover" || command == "stock" || command == "reorder") {
    for (size_t i = 1; i < args.size(); ++i) {
      const bool hasValue = i + 1 < args.size();
      if (args[i] == "--csv") csv = true;
      else if (args[i] == "--from" && hasValue && command == "turnover") from = args[++i];
      else if (args[i] == "--to" && hasValue && command == "turnover") to = args[++i];
      else if (args[i] == "--at-most" && hasValue && command == "reorder") {
        try {
          // std::stoi stops at the first non-digit, so "5x" gives 5. Negative values are taken as
          // they are.
          atMost = std::stoi(args[++i]);
        } catch (const std::exception&) {
          return Usage();
        }
      } else return Usage();
    }
    // turnover needs both --from and --to in the day format.
    if (command == "turnover" && (!IsDay(from) || !IsDay(to))) return Usage();
  } else if (command != "migrate" && command != "price" && command != "till" &&
             command != "article" && command != "customer") {
    return Usage();
  } else if (command == "migrate" && args.size() != 1) {
    return Usage();
  }
  std::string error;
  // The connection string is found before connecting, so a missing configuration exits 1 rather
  // than 2.
  const std::optional<std::string> conninfo = ConnectionString(error);
  if (!conninfo) {
    std::fprintf(stderr, "verkado-central: %s\n", error.c_str());
    return 1;
  }
  Conn conn = Connect(*conninfo, error);
  if (!conn) {
    std::fprintf(stderr, "verkado-central: no connection: %s\n", error.c_str());
    return 2;
  }
  if (command == "migrate") return RunMigrate(conn.get());
  if (command == "price") return Price(conn.get(), args);
  if (command == "till") return Till(conn.get(), args);
  if (command == "article") return SetMaster(conn.get(), args, "articles", "artnr", kArticleNumberLength, ArticleFields());
  if (command == "customer") return SetMaster(conn.get(), args, "customers", "number", 0, CustomerFields());
  if (command == "turnover") return Print(TurnoverReport(conn.get(), from, to, error), csv, error);
  if (command == "stock") return Print(StockReport(conn.get(), error), csv, error);
  // Every other command has already returned, so only reorder reaches this line.
  return Print(ReorderReport(conn.get(), atMost, error), csv, error);
}
