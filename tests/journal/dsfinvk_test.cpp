// verkado-dsfinvk on a demo journal of many days, checked by reading the CSV
// files back on their own: every sum the format checks is recomputed here
// from the files, independent of the export's code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "journal/entry.h"
#include "journal/journal_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/paths.h"

namespace verkado::testing {
namespace {

using namespace journal;
namespace fs = std::filesystem;

// ---- A demo journal: sales (some with a discount), cancellations, closes ----

std::string Day(int d) {
  // Maps a day index to a valid date by giving each month 28 days, so no index reaches a day a
  // month lacks; d=30 gives month 1+30/28=2 and day 1+30%28=3.
  char buf[32];
  std::snprintf(buf, sizeof buf, "2000-%02d-%02d", 1 + d / 28, 1 + d % 28);
  return buf;
}

std::string DemoJournal(int days) {
  // A fixed seed gives the same line counts, prices, quantities and rates on every run.
  std::mt19937 rng(4242);
  std::string bytes;
  ChainHead head;
  // Each line is made against the head left by the line before and then moves the head on, so
  // entries must be added in the order they go into the file.
  auto add = [&](const EntryInput& e) {
    const std::string line = MakeEntryLine(head, e);
    head = HeadAfter(head, line);
    bytes += line;
  };
  // Booking numbers run on across all receipts and days, so each sale line gets its own number.
  int booking = 0;
  for (int d = 0; d < days; ++d) {
    std::vector<std::string> lastSale;  // booking parts of the day's first sale
    for (int s = 0; s < 6; ++s) {
      // Receipt s is timed at hour 1s, so the day's six receipts fall at hours 10 to 15 in order.
      const std::string time = Day(d) + "T1" + std::to_string(s) + ":00:00";
      // Receipt numbers are 1e15 + d*10 + s; with s below 10 each day and receipt gets its own
      // number.
      Data data{{"bon", std::to_string(1000000000000000LL + d * 10 + s)}, {"waehrung", "DM"},
                {"datum", "x"}, {"zeit", "x"}};
      double sum = 0;
      // Each receipt has one to four sale lines.
      const int lines = 1 + static_cast<int>(rng() % 4);
      for (int l = 0; l < lines; ++l) {
        // Prices run from 0.05 to 20.04 in steps of one cent.
        const double price = static_cast<double>(rng() % 2000) / 100 + 0.05;
        const int qty = 1 + static_cast<int>(rng() % 3);
        const std::string nr = std::to_string(booking++);
        // The item text carries a double quote and a semicolon, which the export has to quote so
        // that CsvRow below reads the text back whole.
        const std::vector<std::string> parts{nr, std::to_string(100 + l), "Ware \"" + std::to_string(l) + "\"; gut",
                                             std::to_string(qty), AmountText(price), AmountText(price * qty),
                                             rng() % 2 ? "7" : "16"};
        // Only receipt 0's lines are kept, as "number/amount", for the day's cancellation.
        if (s == 0) lastSale.push_back(nr + "/" + AmountText(price * qty));
        data.emplace_back("b", JoinParts(parts));
        sum += price * qty;
      }
      if (s == 1) {  // four empties taken back: a deposit line of negative price
        // Four at -0.25 give a line total of -1, which is why the sum drops by exactly 1.
        data.emplace_back("b", JoinParts({std::to_string(booking++), "900", "Pfand", "4", "-0.25", "-1", "16"}));
        sum -= 1;
      }
      // Only receipt 2 of each day gets a discount, 10% of its sum; this gives the at least 40
      // discount lines counted later.
      const double discount = s == 2 ? sum * 0.1 : 0;
      data.emplace_back("summe", AmountText(sum));
      data.emplace_back("rabatt", AmountText(discount));
      data.emplace_back("zahlbetrag", AmountText(sum - discount));
      // Receipt 5 is the day's only PERSONALKAUF, so the export shows 40 AVSachbezug heads; the
      // other five per day are sales.
      add({time, "K1", "Anna", s == 5 ? "PERSONALKAUF" : "VERKAUF", data});
    }
    // Days 0, 3, ..., 39 meet d % 3 == 0, so 40 days give 14 cancellations and 14 references.
    if (d % 3 == 0) {  // the day's first receipt is cancelled
      // This is the same number receipt 0 got above (s = 0), so the cancellation names that
      // receipt.
      Data c{{"bon", std::to_string(1000000000000000LL + d * 10)}};
      for (const std::string& b : lastSale) {
        // Splits the kept "number/amount" text back into its booking number and amount.
        const size_t slash = b.find('/');
        c.emplace_back("b", JoinParts({b.substr(0, slash), b.substr(slash + 1)}));
      }
      add({Day(d) + "T17:00:00", "K1", "Anna", "BELEGSTORNO", c});
    }
    // Exactly one close per day, so the 40-day journal gives 40 closings.
    add({Day(d) + "T18:00:00", "K1", "Anna", "TAGESABSCHLUSS", {{"datum", Day(d)}}});
  }
  // A sale after the last close belongs to no closing yet.
  add({Day(days) + "T09:00:00", "K1", "Anna", "VERKAUF", {{"bon", "1"}, {"b", JoinParts({"x", "1", "T", "1", "1", "1", "7"})}}});
  return bytes;
}

// ---- An independent reader of the export ----

std::vector<std::string> CsvRow(const std::string& line) {
  // Starts with one empty field, so an empty line yields one empty field. A quote toggles quoting
  // and is dropped; a doubled quote inside quotes yields one quote. Example: a;"b;""c""" gives
  // {"a", b;"c"}.
  std::vector<std::string> f(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // The doubled-quote test must come before the plain toggle, or "" would close and reopen the
    // quote and lose the character.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      f.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      f.emplace_back();
    } else {
      f.back() += c;
    }
  }
  return f;
}

using Row = std::map<std::string, std::string>;

// Splits the file into CR LF records. The first record is taken as the header, and each later
// record becomes a map from column name to value. A field count that differs from the header fails
// the test, but the row is still kept.
std::vector<Row> ReadCsv(const std::string& path, std::vector<std::string>* header = nullptr) {
  const std::string bytes = Slurp(path);
  std::vector<Row> rows;
  std::vector<std::string> names;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << path << ": a record without CR LF";
    // Without a terminator the rest cannot be cut as a record, so reading stops there.
    if (end == std::string::npos) break;
    const std::vector<std::string> f = CsvRow(bytes.substr(at, end - at));
    at = end + 2;
    if (names.empty()) {
      names = f;
      continue;
    }
    EXPECT_EQ(f.size(), names.size()) << path;
    Row r;
    // Bounded by both sizes, so a short or long row fills only the columns it shares with the
    // header.
    for (size_t i = 0; i < f.size() && i < names.size(); ++i) r[names[i]] = f[i];
    rows.push_back(r);
  }
  if (header) *header = names;
  return rows;
}

// "12,34500" -> 1234500 (units of 1e-5); the decimals must be exactly `digits`.
int64_t Fixed(const std::string& v, int digits) {
  // Returns units of 1e-5 whatever `digits` is, by scaling the fraction up to five places: "12,34"
  // with 2 digits gives 12*100000 + 34*1000 = 1234000.
  const size_t comma = v.find(',');
  EXPECT_NE(comma, std::string::npos) << v;
  EXPECT_EQ(v.size() - comma - 1, static_cast<size_t>(digits)) << v;
  // The sign is taken off before parsing and applied to the whole value, because "-0,13000" would
  // parse its whole part as 0 and lose the sign; done this way it gives -13000.
  const bool neg = v[0] == '-';
  const int64_t whole = std::stoll(v.substr(neg ? 1 : 0, comma - (neg ? 1 : 0)));
  int64_t frac = std::stoll(v.substr(comma + 1));
  for (int i = digits; i < 5; ++i) frac *= 10;
  return (neg ? -1 : 1) * (whole * 100000 + frac);
}

// N5 and N2 share the 1e-5 scale, so two-decimal heads can be compared directly with sums of
// five-decimal lines.
int64_t N5(const std::string& v) { return Fixed(v, 5); }
int64_t N2(const std::string& v) { return Fixed(v, 2); }

// Tables keyed by the file name index.xml gives them, plus the index text itself.
struct Export {
  std::map<std::string, std::vector<Row>> t;
  std::string index;
};

// Walks every <URL> in index.xml, reads that file, and checks the file's header against the
// VariableColumn names between that URL and the next </Table>.
Export ReadExport(const std::string& dir) {
  Export e;
  e.index = Slurp(dir + "/index.xml");
  for (size_t at = e.index.find("<URL>"); at != std::string::npos; at = e.index.find("<URL>", at + 1)) {
    // 5 is the length of "<URL>".
    const std::string file = e.index.substr(at + 5, e.index.find("</URL>", at) - at - 5);
    EXPECT_TRUE(fs::exists(dir + "/" + file)) << file;
    std::vector<std::string> header;
    e.t[file] = ReadCsv(dir + "/" + file, &header);
    // The header names the columns index.xml declares for the table, in order.
    const size_t tableEnd = e.index.find("</Table>", at);
    std::vector<std::string> declared;
    // A missing tag returns npos, which is not below tableEnd, so the loop also stops at the end
    // of the text. Only VariableColumn names are compared, and in the order declared.
    for (size_t c = e.index.find("<VariableColumn><Name>", at); c < tableEnd;
         c = e.index.find("<VariableColumn><Name>", c + 1))
      declared.push_back(e.index.substr(c + 22, e.index.find("</Name>", c) - c - 22));
    EXPECT_EQ(header, declared) << file;
  }
  return e;
}

// Till id and closing number together identify a closing across all tables.
std::string ClosingOf(const Row& r) { return r.at("Z_KASSE_ID") + "|" + r.at("Z_NR"); }

// `env`: assignments put before the program, e.g. "TZ=Europe/Berlin ".
int RunExport(const std::string& args, const std::string& env = "") {
  const std::string program = verkado::testing::BuildDir() + "/fiscal/verkado-dsfinvk";
  const int status = std::system((env + program + " " + args + " > export.out 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Dsfinvk, DemoExportPassesTheIndependentSumCheck) {
  TempDir dir;
  fs::create_directory("shop");
  Spit("shop/FISKAL.JNL", DemoJournal(40));
  // The range covers every demo day, including the trailing sale's day.
  ASSERT_EQ(RunExport("shop --from 2000-01-01 --to 2000-12-31 --out out"), 0) << Slurp("export.out");
  const Export x = ReadExport("out");
  // Every table index.xml names must be read; the demo export has 15.
  ASSERT_EQ(x.t.size(), 15u);
  EXPECT_TRUE(fs::exists("out/gdpdu-01-09-2004.dtd"));
  EXPECT_NE(x.index.find("<!DOCTYPE DataSet SYSTEM \"gdpdu-01-09-2004.dtd\">"), std::string::npos);

  // Closings: one per daily close, Z_NR 1, 2, 3, ... never reset.
  const auto& closings = x.t.at("cashpointclosing.csv");
  ASSERT_EQ(closings.size(), 40u);
  // Closing numbers run from 1 in file order with no reset.
  for (size_t i = 0; i < closings.size(); ++i) EXPECT_EQ(closings[i].at("Z_NR"), std::to_string(i + 1));

  std::map<std::string, int> vat;  // key -> rate in hundredths of a percent
  // UST_SATZ has two decimals; N2 gives units of 1e-5, and /1000 gives hundredths of a percent:
  // "7,00" gives 700000/1000 = 700.
  for (const Row& r : x.t.at("vat.csv")) vat[r.at("UST_SCHLUESSEL")] = static_cast<int>(N2(r.at("UST_SATZ")) / 1000);
  EXPECT_EQ(vat["2"], 700);
  EXPECT_EQ(vat["21"], 1600);

  // Per line: gross - VAT = net, and net x rate = VAT within a cent.
  std::map<std::pair<std::string, std::string>, std::array<int64_t, 3>> byBonKey;
  for (const Row& r : x.t.at("lines_vat.csv")) {
    const int64_t g = N5(r.at("POS_BRUTTO")), n = N5(r.at("POS_NETTO")), u = N5(r.at("POS_UST"));
    EXPECT_EQ(g - u, n);
    ASSERT_TRUE(vat.contains(r.at("UST_SCHLUESSEL"))) << "a key not declared in vat.csv";
    // n*rate/10000 is the VAT on n at a rate in hundredths of a percent: n=1000000 (10,00) at 700
    // gives 70000 (0,70). The allowance of 1000 units is one cent.
    EXPECT_LE(std::llabs(n * vat[r.at("UST_SCHLUESSEL")] / 10000 - u), 1000) << r.at("BON_ID");
    auto& s = byBonKey[{r.at("BON_ID"), r.at("UST_SCHLUESSEL")}];
    s[0] += g, s[1] += n, s[2] += u;
  }
  // Per receipt: the lines' split is the head's split, the head's split its
  // total, and the payments the total.
  std::map<std::string, int64_t> headSum, paid;
  for (const Row& r : x.t.at("transactions_vat.csv")) {
    // operator[] inserts zeros for a head with no lines, so that head's amounts must then be zero.
    const auto& s = byBonKey[{r.at("BON_ID"), r.at("UST_SCHLUESSEL")}];
    EXPECT_EQ(N5(r.at("BON_BRUTTO")), s[0]) << r.at("BON_ID");
    EXPECT_EQ(N5(r.at("BON_NETTO")), s[1]) << r.at("BON_ID");
    EXPECT_EQ(N5(r.at("BON_UST")), s[2]) << r.at("BON_ID");
    headSum[r.at("BON_ID")] += N5(r.at("BON_BRUTTO"));
  }
  for (const Row& r : x.t.at("datapayment.csv")) {
    EXPECT_EQ(r.at("ZAHLART_TYP"), "Bar");
    paid[r.at("BON_ID")] += N2(r.at("BASISWAEH_BETRAG"));
  }
  std::set<std::string> ids;
  std::map<std::string, std::string> typeOf, closingOf;
  int belege = 0, sachbezug = 0;
  for (const Row& r : x.t.at("transactions.csv")) {
    const std::string& id = r.at("BON_ID");
    // insert reports false when the id was already seen.
    EXPECT_TRUE(ids.insert(id).second) << "BON_ID twice: " << id;
    typeOf[id] = r.at("BON_TYP");
    closingOf[id] = ClosingOf(r);
    // UMS_BRUTTO has only two decimals, so each receipt's five-decimal line sums must land on
    // whole cents.
    EXPECT_EQ(N2(r.at("UMS_BRUTTO")), headSum[id]) << id;
    if (r.at("BON_TYP") == "Beleg") {
      ++belege;
      // Only Beleg heads are held against payments; AVSachbezug heads are only counted.
      EXPECT_EQ(paid[id], headSum[id]) << id;
    } else {
      ++sachbezug;
      EXPECT_EQ(r.at("BON_TYP"), "AVSachbezug");
    }
    // 19 characters of local time plus a 6-character offset such as +01:00.
    EXPECT_EQ(r.at("BON_ENDE").size(), 25u) << "time with its offset: " << r.at("BON_ENDE");
  }
  // The sale after the last close is not counted, so it must not appear as a receipt.
  EXPECT_EQ(belege, 40 * 5 + 14);  // five sales a day and 14 cancellations
  EXPECT_EQ(sachbezug, 40);

  // Per closing: business cases, payments and cash recomputed from the
  // receipts of type Beleg.
  std::map<std::string, std::map<std::pair<std::string, std::string>, int64_t>> cases;
  std::map<std::string, int64_t> cash;
  for (const Row& r : x.t.at("lines_vat.csv")) {
    // Unknown ids read as "" through operator[] and are skipped with the non-Beleg rows.
    if (typeOf[r.at("BON_ID")] != "Beleg") continue;
    std::string gv;
    // Finds the business-case type of this VAT line by receipt and line number; if several match,
    // the last wins.
    for (const Row& l : x.t.at("lines.csv"))
      if (l.at("BON_ID") == r.at("BON_ID") && l.at("POS_ZEILE") == r.at("POS_ZEILE")) gv = l.at("GV_TYP");
    cases[closingOf[r.at("BON_ID")]][{gv, r.at("UST_SCHLUESSEL")}] += N5(r.at("POS_BRUTTO"));
  }
  // Cash per closing is the sum of every payment in datapayment.csv, keyed through its receipt's
  // closing.
  for (const auto& [id, amount] : paid) cash[closingOf[id]] += amount;
  std::map<std::string, std::map<std::pair<std::string, std::string>, int64_t>> exported;
  for (const Row& r : x.t.at("businesscases.csv"))
    exported[ClosingOf(r)][{r.at("GV_TYP"), r.at("UST_SCHLUESSEL")}] += N5(r.at("Z_UMS_BRUTTO"));
  // Whole-map equality: the same closings, types and keys, with the same sums, and nothing extra
  // on either side.
  EXPECT_EQ(exported, cases);
  for (const Row& r : x.t.at("payment.csv")) EXPECT_EQ(N2(r.at("Z_ZAHLART_BETRAG")), cash[ClosingOf(r)]);
  for (const Row& r : x.t.at("cash_per_currency.csv")) EXPECT_EQ(N2(r.at("ZAHLART_BETRAG_WAEH")), cash[ClosingOf(r)]);
  for (const Row& r : closings) {
    EXPECT_EQ(N2(r.at("Z_SE_ZAHLUNGEN")), cash[ClosingOf(r)]);
    EXPECT_EQ(N2(r.at("Z_SE_BARZAHLUNGEN")), cash[ClosingOf(r)]);
  }
  // Discounts are lines of their own; cancellations refer to their receipt.
  int discounts = 0;
  for (const Row& l : x.t.at("lines.csv")) discounts += l.at("GV_TYP") == "Rabatt" ? 1 : 0;
  // One discounted receipt per day gives at least one Rabatt line per day.
  EXPECT_GE(discounts, 40);
  // Deposits repaid are lines of their own kind, in the closing's business cases.
  int deposits = 0;
  for (const Row& l : x.t.at("lines.csv")) {
    if (l.at("GV_TYP") != "PfandRueckzahlung") continue;
    ++deposits;
    EXPECT_EQ(l.at("ARTIKELTEXT"), "Pfand");
    // At the rate the DM test below pins (19.5583 DM give 10,00), -0.25 DM is about -0.128, which
    // rounds to -0.13.
    EXPECT_EQ(l.at("STK_BR"), "-0,13000");  // 0.25 DM in euros, to the cent
  }
  // One deposit line per day, from receipt 1.
  EXPECT_EQ(deposits, 40);
  // The deposit's rate of 16 maps to key "21", so each closing's Beleg cases must hold that pair.
  for (const auto& [closing, sums] : cases) EXPECT_TRUE(sums.contains({"PfandRueckzahlung", "21"})) << closing;
  ASSERT_EQ(x.t.at("references.csv").size(), 14u);
  for (const Row& r : x.t.at("references.csv")) {
    EXPECT_EQ(r.at("REF_TYP"), "Transaktion");
    // A cancellation refers to a Beleg, and in the same closing as itself.
    EXPECT_EQ(typeOf[r.at("REF_BON_ID")], "Beleg");
    EXPECT_EQ(r.at("REF_Z_NR"), r.at("Z_NR"));
  }
  EXPECT_NE(Slurp("export.out").find("1 Vorgaenge nach dem letzten Tagesabschluss"), std::string::npos);
}

TEST(Dsfinvk, DmAmountsAreConvertedAtTheFixedRate) {
  TempDir dir;
  fs::create_directory("shop");
  ChainHead head;
  const std::string sale = MakeEntryLine(
      head, {"2000-07-15T09:00:00", "K1", "Anna", "VERKAUF",
             {{"bon", "7"}, {"waehrung", "DM"}, {"b", JoinParts({"0", "1", "Tee", "1", "19.5583", "19.5583", "7"})}}});
  // The close is chained on the head after the sale.
  const std::string close =
      MakeEntryLine(HeadAfter(head, sale), {"2000-07-15T18:00:00", "K1", "Anna", "TAGESABSCHLUSS", {}});
  Spit("shop/FISKAL.JNL", sale + close);
  ASSERT_EQ(RunExport("shop --from 2000-07-15 --to 2000-07-15 --out out"), 0);
  const auto heads = ReadCsv("out/transactions.csv");
  ASSERT_EQ(heads.size(), 1u);
  // 19.5583 DM come out as 10,00 in the exported head.
  EXPECT_EQ(heads[0].at("UMS_BRUTTO"), "10,00");
  // An empty range exits with 1.
  EXPECT_EQ(RunExport("shop --from 2001-01-01 --to 2001-12-31 --out out2"), 1) << "nothing in that range";
  // These arguments make it exit with 2, apart from the 1 of an empty range.
  EXPECT_EQ(RunExport("shop --from 2001 --out out2"), 2);
}

// A forged or damaged journal may carry amounts and quantities no till
// books, and times out of shape; the export holds the amounts at its bound
// instead of overflowing its sums and never stops at a time.
TEST(Dsfinvk, ForgedAmountsAndTimesAreHeldNotFollowed) {
  TempDir dir;
  fs::create_directory("shop");
  ChainHead head;
  std::string bytes;
  auto add = [&](const EntryInput& e) {
    const std::string line = MakeEntryLine(head, e);
    head = HeadAfter(head, line);
    bytes += line;
  };
  // Quantity at the 32-bit minimum, amounts of ±1e300, a rate of -100 and a discount of 1e300, all
  // in one receipt.
  add({"2000-07-15T09:00:00", "K1", "Anna", "VERKAUF",
       {{"bon", "7"},
        {"b", JoinParts({"0", "1", "Gold", "-2147483648", "1e300", "1e300", "7"})},
        {"b", JoinParts({"1", "2", "Gold", "1", "1e300", "1e300", "7"})},
        {"b", JoinParts({"2", "3", "Blei", "1", "-1e300", "-1e300", "-100"})},
        {"rabatt", "1e300"}}});
  // The cancellation amount is "nan".
  add({"2000-07-15T10:00:00", "K1", "Anna", "BELEGSTORNO", {{"bon", "7"}, {"b", JoinParts({"0", "nan"})}}});
  add({"2000-07-1T0632:7:42", "K1", "Anna", "VERKAUF", {{"bon", "8"}, {"b", JoinParts({"3", "4", "Tee", "1", "1", "1", "7"})}}});
  add({"2000-07-15T18:00:00", "K1", "Anna", "TAGESABSCHLUSS", {}});
  Spit("shop/FISKAL.JNL", bytes);
  // Despite the forged values the export must still succeed.
  ASSERT_EQ(RunExport("shop --from 2000-07-15 --to 2000-07-31 --out out"), 0);
  const auto lines = ReadCsv("out/lines.csv");
  ASSERT_GE(lines.size(), 4u);
  // The 1e300 price is held at 1e13 in the output.
  EXPECT_EQ(lines[0].at("STK_BR"), "10000000000000,00000");
  // The quantity is passed on unchanged.
  EXPECT_EQ(lines[0].at("MENGE"), "-2147483648,000");
  const auto vat = ReadCsv("out/lines_vat.csv");
  for (const Row& r : vat) {
    // 1e18 units of 1e-5 is 1e13, the bound the first line is held at, and still within int64.
    EXPECT_LE(std::llabs(N5(r.at("POS_BRUTTO"))), 1'000'000'000'000'000LL * 1000) << r.at("POS_BRUTTO");
    EXPECT_LE(std::llabs(N5(r.at("POS_NETTO"))), 1'000'000'000'000'000LL * 1000) << r.at("POS_NETTO");
  }
  const auto heads = ReadCsv("out/transactions.csv");
  for (const Row& r : heads)
    EXPECT_LE(std::llabs(N2(r.at("UMS_BRUTTO"))), 1'000'000'000'000'000LL * 1000) << r.at("UMS_BRUTTO");
  // A time bent out of shape is given as it stands, not read as numbers.
  EXPECT_EQ(heads.back().at("BON_START"), "2000-07-1T0632:7:42");
}

TEST(Dsfinvk, TimesCarryTheOffsetOfTheirHourAroundTheClockChanges) {
  // Expected offsets need the zone data; without it the test is skipped, not failed.
  if (!fs::exists("/usr/share/zoneinfo/Europe/Berlin")) GTEST_SKIP() << "no zone data for Europe/Berlin";
  TempDir dir;
  fs::create_directory("shop");
  // Each local time and the offset it has in Germany; the hours next to a
  // change and times of one hour given twice, apart.
  const std::pair<const char*, const char*> times[] = {
      {"2000-03-26T01:30:00", "+01:00"}, {"2000-03-26T03:30:00", "+02:00"}, {"2000-03-26T01:59:59", "+01:00"},
      {"2000-07-15T12:00:00", "+02:00"}, {"2000-10-29T01:30:00", "+02:00"}, {"2000-10-29T03:30:00", "+01:00"},
      {"2000-10-29T00:10:00", "+02:00"}, {"2000-12-24T12:00:00", "+01:00"}, {"2000-07-15T12:59:59", "+02:00"},
  };
  ChainHead head;
  std::string journal;
  int n = 0;
  for (const auto& [time, offset] : times) {
    const std::string bon = std::to_string(++n);
    const std::string line = MakeEntryLine(
        head, {time, "K1", "Anna", "VERKAUF", {{"bon", bon}, {"b", JoinParts({bon, "1", "Tee", "1", "1", "1", "7"})}}});
    head = HeadAfter(head, line);
    journal += line;
  }
  journal += MakeEntryLine(head, {"2000-12-31T18:00:00", "K1", "Anna", "TAGESABSCHLUSS", {}});
  Spit("shop/FISKAL.JNL", journal);
  // TZ applies only to the export's process.
  ASSERT_EQ(RunExport("shop --from 2000-01-01 --to 2000-12-31 --out out", "TZ=Europe/Berlin "), 0);
  const auto heads = ReadCsv("out/transactions.csv");
  // One head per sale, in journal order, so heads[i] matches times[i].
  ASSERT_EQ(heads.size(), std::size(times));
  for (size_t i = 0; i < heads.size(); ++i) {
    EXPECT_EQ(heads[i].at("BON_START"), std::string(times[i].first) + times[i].second);
    // Every sale lies in the single closing, stamped with its close time and that hour's offset.
    EXPECT_EQ(heads[i].at("Z_ERSTELLUNG"), "2000-12-31T18:00:00+01:00");
  }
}

}  // namespace
}  // namespace verkado::testing
