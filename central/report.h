// The owner's reports from the central database: turnover, stock per branch
// and the reorder proposal, as tables printed as text or CSV.
#pragma once
#include <libpq-fe.h>

#include <optional>
#include <string>
#include <vector>

namespace verkado::central {

struct Table {
  std::vector<std::string> header;
  std::vector<bool> numeric;  // right-aligned columns
  std::vector<std::vector<std::string>> rows;
};

// Columns padded to their widest cell, numbers right-aligned.
std::string TextTable(const Table& t);
// RFC 4180: comma-separated, cells with a comma, quote or line break quoted.
std::string CsvTable(const Table& t);

// Per branch, till, day and VAT rate between two days (YYYY-MM-DD, both
// included), with a total row. "receipts" counts the receipts with a line at
// that rate; the total row counts each receipt once. nullopt: the query failed (`error`).
std::optional<Table> TurnoverReport(PGconn* conn, const std::string& from, const std::string& to, std::string& error);
std::optional<Table> StockReport(PGconn* conn, std::string& error);
// Articles whose stock in a branch is at most `atMost`, with the stock the
// other branches hold and the latest sale.
std::optional<Table> ReorderReport(PGconn* conn, int atMost, std::string& error);

}  // namespace verkado::central
