// The owner's reports: one query each over the centre's views, printed as
// an aligned text table or as CSV.
#include "central/report.h"

#include <algorithm>

#include "central/pg.h"

namespace verkado::central {

namespace {

// Each cell is copied as text, and a NULL cell comes back as ""; `header` and `numeric` are used
// as given and are not matched against the query's column count.
std::optional<Table> Query(PGconn* conn, const char* sql, const std::vector<std::string>& params,
                           std::vector<std::string> header, std::vector<bool> numeric, std::string& error) {
  auto r = Exec(conn, sql, params, error);
  if (!r) return std::nullopt;
  Table t{std::move(header), std::move(numeric), {}};
  const int rows = PQntuples(r->get());
  const int cols = PQnfields(r->get());
  for (int i = 0; i < rows; ++i) {
    std::vector<std::string> row;
    for (int c = 0; c < cols; ++c) row.push_back(Cell(*r, i, c));
    t.rows.push_back(std::move(row));
  }
  return t;
}

// Cells without a comma, quote, CR or LF stay unchanged; any other cell is wrapped in quotes with
// each quote doubled, so a"b becomes "a""b".
std::string CsvCell(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

// The header decides the column count: cells beyond it are neither measured nor printed.
std::string TextTable(const Table& t) {
  std::vector<size_t> width(t.header.size());
  auto widen = [&](const std::vector<std::string>& row) {
    for (size_t c = 0; c < row.size() && c < width.size(); ++c) width[c] = std::max(width[c], row[c].size());
  };
  widen(t.header);
  for (const auto& row : t.rows) widen(row);
  auto line = [&](const std::vector<std::string>& row) {
    std::string out;
    for (size_t c = 0; c < row.size() && c < width.size(); ++c) {
      // width[c] is already at least this cell's size, so the subtraction cannot wrap.
      const std::string pad(width[c] - row[c].size(), ' ');
      if (c > 0) out += "  ";
      // Numeric columns get their padding on the left (right-aligned), all others on the right.
      out += c < t.numeric.size() && t.numeric[c] ? pad + row[c] : row[c] + pad;
    }
    // Cuts the padding of a left-aligned last column so that no line ends in spaces.
    const size_t end = out.find_last_not_of(' ');
    return out.substr(0, end == std::string::npos ? 0 : end + 1) + "\n";
  };
  std::string out = line(t.header);
  size_t total = 0;
  for (size_t w : width) total += w;
  // The rule spans the widths plus two for each gap: widths 3, 5 and 4 give 12 + 2·2 = 16 dashes.
  out += std::string(total + 2 * (width.empty() ? 0 : width.size() - 1), '-') + "\n";
  for (const auto& row : t.rows) out += line(row);
  return out;
}

std::string CsvTable(const Table& t) {
  auto line = [](const std::vector<std::string>& row) {
    std::string out;
    // Every cell of a row is written, with no limit at the header width, and each line ends in
    // CRLF.
    for (size_t c = 0; c < row.size(); ++c) out += (c ? "," : "") + CsvCell(row[c]);
    return out + "\r\n";
  };
  std::string out = line(t.header);
  for (const auto& row : t.rows) out += line(row);
  return out;
}

std::optional<Table> TurnoverReport(PGconn* conn, const std::string& from, const std::string& to, std::string& error) {
  // The empty grouping set adds one grand-total row whose branch is NULL and shows as 'total'. Its
  // receipts value is a separate count over the receipts table, because summing the per-rate
  // counts would count a receipt with two rates twice. "branch IS NULL" sorts that row last, and
  // the FM…0.00 format gives two decimals without padding, so 0.5 prints as 0.50.
  return Query(conn,
               "SELECT coalesce(branch, 'total'), coalesce(till, ''), coalesce(day::text, ''), coalesce(vat::text, ''), "
               "CASE WHEN GROUPING(branch) = 1 THEN (SELECT count(*) FROM receipts WHERE day BETWEEN $1::date AND $2::date) "
               "ELSE sum(receipts) END, to_char(sum(amount), 'FM999999999990.00') "
               "FROM turnover WHERE day BETWEEN $1::date AND $2::date "
               "GROUP BY GROUPING SETS ((branch, till, day, vat), ()) "
               "ORDER BY branch IS NULL, branch, till, day, vat",
               {from, to}, {"branch", "till", "day", "vat", "receipts", "turnover"},
               {false, false, false, true, true, true}, error);
}

std::optional<Table> StockReport(PGconn* conn, std::string& error) {
  // The LEFT JOIN keeps stock rows that have no article record; their text is empty.
  return Query(conn,
               "SELECT s.artnr, coalesce(a.text, ''), s.branch, s.stock, coalesce(s.last_sale::date::text, '') "
               "FROM stock s LEFT JOIN articles a USING (artnr) ORDER BY s.artnr, s.branch",
               {}, {"article", "text", "branch", "stock", "last sale"}, {false, false, false, true, false}, error);
}

std::optional<Table> ReorderReport(PGconn* conn, int atMost, std::string& error) {
  // The subquery sums the same article's stock in every other branch, 0 when there is none: stock
  // 2 here with 5 and 3 elsewhere shows 8. `atMost` travels as text and is cast to int.
  return Query(conn,
               "SELECT s.artnr, coalesce(a.text, ''), s.branch, s.stock, "
               "(SELECT coalesce(sum(o.stock), 0) FROM stock o WHERE o.artnr = s.artnr AND o.branch <> s.branch), "
               "coalesce(s.last_sale::date::text, '') "
               "FROM stock s LEFT JOIN articles a USING (artnr) WHERE s.stock <= $1::int ORDER BY s.artnr, s.branch",
               {std::to_string(atMost)}, {"article", "text", "branch", "stock", "other branches", "last sale"},
               {false, false, false, true, true, false}, error);
}

}  // namespace verkado::central
