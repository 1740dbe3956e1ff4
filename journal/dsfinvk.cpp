// The DSFinV-K export: the journal's sales, receipt cancellations and daily
// closes turned into closings of Vorgänge, written as the format's CSV files.
// Money is held in whole euro cents, so every sum the format checks is exact.
#include "journal/dsfinvk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "journal/entry.h"
#include "journal/journal_file.h"

namespace verkado::journal {
namespace {

// Fixed rate of the euro changeover; a shop that ran in DM is exported in EUR.
constexpr double kDmPerEuro = 1.95583;

// ---- The tables: one description serves the header and index.xml ----

struct Column {
  const char* name;
  char type;     // 'A' text, 'N' number
  int size;      // A: MaxLength; N: Accuracy, -1 for an integer
};

struct Table {
  const char* file;
  const char* name;
  std::vector<Column> columns;
};

const std::vector<Column>& Key() {
  static const std::vector<Column> key{{"Z_KASSE_ID", 'A', 50}, {"Z_ERSTELLUNG", 'A', 30}, {"Z_NR", 'N', -1}};
  return key;
}

// Built once: every export (and the fuzzer, thousands a second) reads it.
const std::vector<Table>& Tables() {
  static const Column bon{"BON_ID", 'A', 40};
  static const std::vector<Table> tables{
      {"transactions.csv", "Bonkopf",
       {bon, {"BON_NR", 'N', -1}, {"BON_TYP", 'A', 30}, {"BON_NAME", 'A', 60}, {"TERMINAL_ID", 'A', 50},
        {"BON_STORNO", 'A', 1}, {"BON_START", 'A', 30}, {"BON_ENDE", 'A', 30}, {"BEDIENER_ID", 'A', 50},
        {"BEDIENER_NAME", 'A', 50}, {"UMS_BRUTTO", 'N', 2}, {"KUNDE_NAME", 'A', 50}, {"KUNDE_ID", 'A', 50},
        {"KUNDE_TYP", 'A', 50}, {"KUNDE_STRASSE", 'A', 60}, {"KUNDE_PLZ", 'A', 10}, {"KUNDE_ORT", 'A', 62},
        {"KUNDE_LAND", 'A', 3}, {"KUNDE_USTID", 'A', 15}, {"BON_NOTIZ", 'A', 255}}},
      {"transactions_vat.csv", "Bonkopf_USt",
       {bon, {"UST_SCHLUESSEL", 'N', -1}, {"BON_BRUTTO", 'N', 5}, {"BON_NETTO", 'N', 5}, {"BON_UST", 'N', 5}}},
      {"datapayment.csv", "Bonkopf_Zahlarten",
       {bon, {"ZAHLART_TYP", 'A', 25}, {"ZAHLART_NAME", 'A', 60}, {"ZAHLWAEH_CODE", 'A', 3},
        {"ZAHLWAEH_BETRAG", 'N', 2}, {"BASISWAEH_BETRAG", 'N', 2}}},
      {"references.csv", "Bon_Referenzen",
       {bon, {"POS_ZEILE", 'A', 50}, {"REF_TYP", 'A', 20}, {"REF_NAME", 'A', 40}, {"REF_DATUM", 'A', 30},
        {"REF_Z_KASSE_ID", 'A', 50}, {"REF_Z_NR", 'N', -1}, {"REF_BON_ID", 'A', 40}}},
      {"transactions_tse.csv", "TSE_Transaktionen",
       {bon, {"TSE_ID", 'N', -1}, {"TSE_TANR", 'N', -1}, {"TSE_TA_START", 'A', 30}, {"TSE_TA_ENDE", 'A', 30},
        {"TSE_TA_VORGANGSART", 'A', 30}, {"TSE_TA_SIGZ", 'N', -1}, {"TSE_TA_SIG", 'A', 512},
        {"TSE_TA_FEHLER", 'A', 200}, {"TSE_VORGANGSDATEN", 'A', 1000}}},
      {"lines.csv", "Bonpos",
       {bon, {"POS_ZEILE", 'A', 50}, {"GUTSCHEIN_NR", 'A', 50}, {"ARTIKELTEXT", 'A', 255},
        {"POS_TERMINAL_ID", 'A', 50}, {"GV_TYP", 'A', 30}, {"GV_NAME", 'A', 40}, {"INHAUS", 'A', 1},
        {"P_STORNO", 'A', 1}, {"AGENTUR_ID", 'N', -1}, {"ART_NR", 'A', 50}, {"GTIN", 'A', 50},
        {"WARENGR_ID", 'A', 40}, {"WARENGR", 'A', 50}, {"MENGE", 'N', 3}, {"FAKTOR", 'N', 3},
        {"EINHEIT", 'A', 50}, {"STK_BR", 'N', 5}}},
      {"lines_vat.csv", "Bonpos_USt",
       {bon, {"POS_ZEILE", 'A', 50}, {"UST_SCHLUESSEL", 'N', -1}, {"POS_BRUTTO", 'N', 5}, {"POS_NETTO", 'N', 5},
        {"POS_UST", 'N', 5}}},
      {"cashpointclosing.csv", "Stamm_Abschluss",
       {{"Z_BUCHUNGSTAG", 'A', 25}, {"TAXONOMIE_VERSION", 'A', 10}, {"Z_START_ID", 'A', 40},
        {"Z_ENDE_ID", 'A', 40}, {"NAME", 'A', 60}, {"STRASSE", 'A', 60}, {"PLZ", 'A', 10}, {"ORT", 'A', 62},
        {"LAND", 'A', 3}, {"STNR", 'A', 20}, {"USTID", 'A', 15}, {"Z_SE_ZAHLUNGEN", 'N', 2},
        {"Z_SE_BARZAHLUNGEN", 'N', 2}}},
      {"location.csv", "Stamm_Orte",
       {{"LOC_NAME", 'A', 60}, {"LOC_STRASSE", 'A', 60}, {"LOC_PLZ", 'A', 10}, {"LOC_ORT", 'A', 62},
        {"LOC_LAND", 'A', 3}, {"LOC_USTID", 'A', 15}}},
      {"cashregister.csv", "Stamm_Kassen",
       {{"KASSE_BRAND", 'A', 50}, {"KASSE_MODELL", 'A', 50}, {"KASSE_SERIENNR", 'A', 70},
        {"KASSE_SW_BRAND", 'A', 50}, {"KASSE_SW_VERSION", 'A', 50}, {"KASSE_BASISWAEH_CODE", 'A', 3},
        {"KEINE_UST_ZUORDNUNG", 'A', 1}}},
      {"vat.csv", "Stamm_USt", {{"UST_SCHLUESSEL", 'N', -1}, {"UST_SATZ", 'N', 2}, {"UST_BESCHR", 'A', 55}}},
      {"tse.csv", "Stamm_TSE",
       {{"TSE_ID", 'N', -1}, {"TSE_SERIAL", 'A', 68}, {"TSE_SIG_ALGO", 'A', 21}, {"TSE_ZEITFORMAT", 'A', 31},
        {"TSE_PD_ENCODING", 'A', 5}, {"TSE_PUBLIC_KEY", 'A', 512}, {"TSE_ZERTIFIKAT_I", 'A', 1000},
        {"TSE_ZERTIFIKAT_II", 'A', 1000}}},
      {"businesscases.csv", "Z_GV_Typ",
       {{"GV_TYP", 'A', 30}, {"GV_NAME", 'A', 40}, {"AGENTUR_ID", 'N', -1}, {"UST_SCHLUESSEL", 'N', -1},
        {"Z_UMS_BRUTTO", 'N', 5}, {"Z_UMS_NETTO", 'N', 5}, {"Z_UST", 'N', 5}}},
      {"payment.csv", "Z_Zahlart", {{"ZAHLART_TYP", 'A', 25}, {"ZAHLART_NAME", 'A', 60}, {"Z_ZAHLART_BETRAG", 'N', 2}}},
      {"cash_per_currency.csv", "Z_Waehrungen", {{"ZAHLART_WAEH", 'A', 3}, {"ZAHLART_BETRAG_WAEH", 'N', 2}}},
  };
  return tables;
}

// ---- Values, appended to the row being written ----

// Cents as a decimal with `decimals` (2 or more) places and a ',' separator.
void PutMoney(std::string& out, int64_t cents, int decimals) {
  const bool negative = cents < 0;
  const uint64_t a = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  char buf[24];
  const auto [end, error] = std::to_chars(buf, buf + sizeof buf, a / 100);
  if (negative) out += '-';
  out.append(buf, end);
  out += ',';
  out += static_cast<char>('0' + a % 100 / 10);
  out += static_cast<char>('0' + a % 10);
  out.append(static_cast<size_t>(decimals - 2), '0');
}

void PutInt(std::string& out, int64_t v) {
  char buf[24];
  const auto [end, error] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

// A text field: quoted, its quotes doubled, when it holds ';', '"', CR or LF.
void PutText(std::string& out, std::string_view v) {
  if (v.find_first_of(";\"\r\n") == std::string_view::npos) {
    out += v;
    return;
  }
  out += '"';
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// The next field of a row: its separator, then the value.
void Text(std::string& row, std::string_view v) {
  row += ';';
  PutText(row, v);
}
void Money(std::string& row, int64_t cents, int decimals) {
  row += ';';
  PutMoney(row, cents, decimals);
}
void Int(std::string& row, int64_t v) {
  row += ';';
  PutInt(row, v);
}
void Empty(std::string& row, int fields) { row.append(static_cast<size_t>(fields), ';'); }
void EndRow(std::string& row) { row += "\r\n"; }

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ';';
    PutText(line, fields[i]);
  }
  return line + "\r\n";
}

// Each table's file and its header line, built once like the tables.
const std::vector<std::pair<std::string, std::string>>& Headers() {
  static const std::vector<std::pair<std::string, std::string>> headers = [] {
    std::vector<std::pair<std::string, std::string>> all;
    for (const Table& t : Tables()) {
      std::vector<std::string> header;
      for (const Column& c : Key()) header.push_back(c.name);
      for (const Column& c : t.columns) header.push_back(c.name);
      all.emplace_back(t.file, CsvLine(header));
    }
    return all;
  }();
  return headers;
}

// "+01:00" for an offset of 3600 seconds east of UTC.
std::string OffsetText(long seconds) {
  const long off = seconds / 60;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", off < 0 ? '-' : '+', std::labs(off) / 60, std::labs(off) % 60);
  return buf;
}

// Whether the C library's conversion sees the time at all.
bool ReachesClock(std::string_view time) {
  return time.size() == 19 && time.find_first_not_of("0123456789-T:") == std::string_view::npos;
}

// The till's local time with its offset, as the format asks ("+01:00").
std::string WithOffsetOnce(std::string_view time) {
  // A time that is not a date and time is given as it stands.
  if (!ReachesClock(time)) return std::string(time);
  std::tm tm{};
  tm.tm_year = std::stoi(std::string(time.substr(0, 4))) - 1900;
  tm.tm_mon = std::stoi(std::string(time.substr(5, 2))) - 1;
  tm.tm_mday = std::stoi(std::string(time.substr(8, 2)));
  tm.tm_hour = std::stoi(std::string(time.substr(11, 2)));
  tm.tm_min = std::stoi(std::string(time.substr(14, 2)));
  tm.tm_sec = std::stoi(std::string(time.substr(17, 2)));
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  std::tm local{};
  localtime_r(&t, &local);
  return std::string(time) + OffsetText(local.tm_gmtoff);
}

// `YYYY-MM-DDThh:mm:ss` with minutes and seconds below 60: a time of the
// hour its first 13 characters name.
bool WithinItsHour(std::string_view time) {
  constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd";
  if (time.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? time[i] < '0' || time[i] > '9' : time[i] != shape[i]) return false;
  return time[14] < '6' && time[17] < '6';
}

// The offset every local time of that hour has, when the zone keeps one
// offset from 16 hours before it to 16 hours after (every instant that can
// be a time of this hour lies in between); nullopt near a change, where a
// local time can be missing or ambiguous.
std::optional<long> SteadyOffset(std::string_view time) {
  const auto two = [&](size_t at) { return (time[at] - '0') * 10 + (time[at + 1] - '0'); };
  std::tm tm{};
  tm.tm_year = two(0) * 100 + two(2) - 1900;
  tm.tm_mon = two(5) - 1;
  tm.tm_mday = two(8);
  tm.tm_hour = two(11);
  const std::time_t asUtc = timegm(&tm);
  std::optional<long> offset;
  for (int h = -16; h <= 16; ++h) {
    const std::time_t t = asUtc + h * 3600;
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr || (offset && *offset != local.tm_gmtoff)) return std::nullopt;
    offset = local.tm_gmtoff;
  }
  return offset;
}

// The offsets of the export's times, found once per hour: the C library's
// mktime reads the zone file again on every call when TZ is not set, which
// cost more than all the writing. Times near a change of the offset still
// go through mktime one by one; as it guesses from the call before, that
// call is repeated first when this cache took its place.
class Offsets {
 public:
  // The time as the next field of a row.
  void Put(std::string& row, std::string_view time) {
    row += ';';
    if (const std::string* offset = Steady(time)) {
      row += time;
      row += *offset;
    } else {
      PutText(row, Converted(time));
    }
  }
  std::string Of(std::string_view time) {
    const std::string* offset = Steady(time);
    return offset ? std::string(time) + *offset : Converted(time);
  }

 private:
  const std::string* Steady(std::string_view time) {
    if (!WithinItsHour(time)) return nullptr;
    auto [it, added] = byHour_.try_emplace(std::string(time.substr(0, 13)));
    if (added) {
      const std::optional<long> offset = SteadyOffset(time);
      it->second = offset ? OffsetText(*offset) : "";
    }
    if (it->second.empty()) return nullptr;
    last_.assign(time);
    lastConverted_ = false;
    return &it->second;
  }
  std::string Converted(std::string_view time) {
    if (ReachesClock(time)) {
      if (!lastConverted_) WithOffsetOnce(last_);
      lastConverted_ = true;
    }
    return WithOffsetOnce(time);
  }

  std::unordered_map<std::string, std::string> byHour_;  // "" near a change
  std::string last_;            // the last time that reached the clock here
  bool lastConverted_ = true;  // it went through mktime, not this cache
};

// VAT rates of the till to the format's keys. 7 % -> 2 and 19 % -> 1 are the
// current keys; 16 % (the general rate the till ran with) -> 21 follows the
// fact sheet's "21 = 16 %" of the historical keys, and 0 % -> 5 (not
// taxable): both unverified against the official Anlage 2.
int VatKey(int rate) {
  switch (rate) {
    case 19: return 1;
    case 7: return 2;
    case 16: return 21;
    case 0: return 5;
    default: return 1000 + rate;  // user-defined range
  }
}

int64_t Cents(double amount, bool dm) { return std::llround((dm ? amount / kDmPerEuro : amount) * 100); }

// ---- The Vorgänge ----

struct Line {
  std::string number, text;
  std::string_view gvType = "Umsatz";
  int quantity = 0, rate = 0;
  int64_t unitCents = 0, grossCents = 0;
};

struct Vorgang {
  int64_t seq = 0;  // of its entry; the id is "V" and this number
  std::string number;
  std::string_view type = "Beleg", start, end;  // times: views into the journal
  std::string user, till;
  bool paid = true;
  std::vector<Line> lines;
  int64_t refSeq = 0;  // the cancelled Vorgang, 0 for none
  std::string_view refTime;
  std::string refTill;
  int refZ = 0;
};

struct Booked {  // a booking as sold, for its later cancellation
  Line line;
  bool dm = false;
  int64_t vorgang = 0;            // seq of its Vorgang
  std::string_view time, till;  // of its entry, as the journal has them
  int z = 0;                    // closing number, 0 until closed
};

// Sums per VAT rate, in the order of the rates; a sale has one or two.
template <class V> V& ByRate(std::vector<std::pair<int, V>>& sums, int rate) {
  auto it = std::lower_bound(sums.begin(), sums.end(), rate, [](const auto& s, int r) { return s.first < r; });
  if (it == sums.end() || it->first != rate) it = sums.insert(it, {rate, V{}});
  return it->second;
}

// What the export keeps while it reads the journal.
struct Reading {
  std::unordered_map<std::string, Booked> booked;
  std::vector<Booked*> unclosed;  // booked since the last close
  std::vector<std::string_view> values;
  std::array<std::string_view, 7> parts;
  std::string key, scratch;
};

double NumberIn(std::string_view escaped, std::string& scratch) {
  UnescapeTo(escaped, scratch);
  return NumberOf(scratch);
}

int IntegerIn(std::string_view escaped, std::string& scratch) {
  UnescapeTo(escaped, scratch);
  return IntegerOf(scratch);
}

// Lines of a sale, the discount spread over the VAT rates as lines of its own.
std::vector<Line> SaleLines(const EntryView& e, bool dm, Reading& in, int64_t seq) {
  std::vector<Line> lines;
  std::vector<std::pair<int, int64_t>> grossByRate;
  RawValuesTo(e.data, "b", in.values);
  for (std::string_view raw : in.values) {
    const std::span<std::string_view> p(in.parts);
    if (!RawParts(raw, p)) continue;
    Line l;
    UnescapeTo(p[1], l.number);
    UnescapeTo(p[2], l.text);
    l.quantity = IntegerIn(p[3], in.scratch);
    l.unitCents = Cents(NumberIn(p[4], in.scratch), dm);
    l.grossCents = Cents(NumberIn(p[5], in.scratch), dm);
    l.rate = IntegerIn(p[6], in.scratch);
    // The till's only deposit line is an article of negative price (empties
    // taken back); the format books it as a deposit repaid. A deposit
    // charged has no mark of its own at the till and stays a sale.
    if (l.unitCents < 0) l.gvType = "PfandRueckzahlung";
    ByRate(grossByRate, l.rate) += l.grossCents;
    lines.push_back(l);
    UnescapeTo(p[0], in.key);
    Booked& b = in.booked[in.key];
    b = {std::move(l), dm, seq, e.time, e.till};
    in.unclosed.push_back(&b);
  }
  const int64_t discount = Cents(NumberIn(RawValue(e.data, "rabatt"), in.scratch), dm);
  int64_t total = 0;
  for (const auto& [rate, gross] : grossByRate) total += gross;
  int64_t left = discount;
  for (auto it = grossByRate.begin(); discount != 0 && it != grossByRate.end(); ++it) {
    const bool last = std::next(it) == grossByRate.end();
    const int64_t share = last || total == 0 ? left : std::llround(static_cast<double>(discount) * static_cast<double>(it->second) / static_cast<double>(total));
    left -= share;
    Line d;
    d.text = "Rabatt";
    d.gvType = "Rabatt";
    d.quantity = 1;
    d.rate = it->first;
    d.grossCents = d.unitCents = -share;
    lines.push_back(d);
  }
  return lines;
}

int64_t Net(const Line& l) { return std::llround(static_cast<double>(l.grossCents) * 100.0 / (100 + l.rate)); }

// ---- Writing ----

struct Closing {
  int z = 0;
  std::string till;
  std::string_view created;
  std::vector<Vorgang> vorgaenge;
};

void Id(std::string& row, int64_t seq) {
  row += ";V";
  PutInt(row, seq);
}

// Each file's text grows row by row in memory and is written whole.
class Writer {
 public:
  Writer(const Writer&) = delete;  // it points into its own files
  Writer& operator=(const Writer&) = delete;
  explicit Writer(const ExportSettings& s) : settings_(s) {
    for (const auto& [file, header] : Headers()) files_[file] = header;
  }
  void Add(const Closing& c) {
    std::string key;
    PutText(key, c.till);
    key += ';';
    PutText(key, offsets_.Of(c.created));
    Int(key, c.z);
    std::map<std::pair<std::string_view, int>, std::array<int64_t, 3>> cases;
    std::map<int, bool> rates;
    int64_t payments = 0;
    for (const Vorgang& v : c.vorgaenge) payments += AddVorgang(key, v, cases, rates);
    for (const auto& [k, sums] : cases) {
      std::string& row = Start(businesscases_, key);
      Text(row, k.first);
      Text(row, "");
      Text(row, "0");
      Int(row, VatKey(k.second));
      for (int64_t sum : sums) Money(row, sum, 5);
      EndRow(row);
    }
    if (!c.vorgaenge.empty()) {
      std::string& pay = Start(payment_, key);
      Text(pay, "Bar");
      Text(pay, "Bar");
      Money(pay, payments, 2);
      EndRow(pay);
      std::string& cash = Start(cashPerCurrency_, key);
      Text(cash, "EUR");
      Money(cash, payments, 2);
      EndRow(cash);
    }
    std::string& closing = Start(cashpointclosing_, key);
    Text(closing, "");
    Text(closing, "2.3");
    if (c.vorgaenge.empty()) {
      Empty(closing, 2);
    } else {
      Id(closing, c.vorgaenge.front().seq);
      Id(closing, c.vorgaenge.back().seq);
    }
    for (const std::string* t : {&settings_.name, &settings_.street, &settings_.postcode, &settings_.city})
      Text(closing, *t);
    Text(closing, "DEU");
    Text(closing, settings_.taxNumber);
    Text(closing, "");
    Money(closing, payments, 2);
    Money(closing, payments, 2);
    EndRow(closing);
    std::string& location = Start(location_, key);
    for (const std::string* t : {&settings_.name, &settings_.street, &settings_.postcode, &settings_.city})
      Text(location, *t);
    Text(location, "DEU");
    Text(location, "");
    EndRow(location);
    std::string& till = Start(cashregister_, key);
    Text(till, "Verkado");
    Text(till, "Verkado");
    Text(till, c.till);
    Text(till, "Verkado");
    Text(till, settings_.softwareVersion);
    Text(till, "EUR");
    Text(till, "0");
    EndRow(till);
    for (const auto& [rate, used] : rates) {
      std::string& row = Start(vat_, key);
      Int(row, VatKey(rate));
      Money(row, int64_t{rate} * 100, 2);
      row += ';';
      PutInt(row, rate);
      row += " %";
      EndRow(row);
    }
  }
  // Makes room for the rest of the export once `share` (0..1] of the journal
  // has been read: a file grows to its expected size in one step or two, not
  // by doubling its hundreds of megabytes again and again.
  void ExpectTotal(double share) {
    for (auto& [name, text] : files_) {
      const auto expected = static_cast<size_t>(static_cast<double>(text.size()) / share);
      if (expected > text.capacity()) text.reserve(std::max(expected + expected / 8, 2 * text.capacity()));
    }
  }
  std::map<std::string, std::string> TakeFiles() { return std::move(files_); }

 private:
  // The row begins with the closing's key.
  static std::string& Start(std::string* file, const std::string& key) {
    *file += key;
    return *file;
  }
  // Writes one Vorgang; gives what was paid in a Beleg.
  int64_t AddVorgang(const std::string& key, const Vorgang& v,
                     std::map<std::pair<std::string_view, int>, std::array<int64_t, 3>>& cases,
                     std::map<int, bool>& rates) {
    std::vector<std::pair<int, std::array<int64_t, 3>>> byKey;
    int64_t total = 0;
    for (size_t i = 0; i < v.lines.size(); ++i) {
      const Line& l = v.lines[i];
      const int64_t pos = static_cast<int64_t>(i) + 1;
      const int64_t net = Net(l), vat = l.grossCents - net;
      std::string& line = Start(lines_, key);
      Id(line, v.seq);
      Int(line, pos);
      Text(line, "");
      Text(line, l.text);
      Text(line, v.till);
      Text(line, l.gvType);
      Text(line, "");
      Text(line, "0");
      Text(line, "0");
      Text(line, "0");
      Text(line, l.number);
      Empty(line, 3);
      Int(line, l.quantity);
      line += ",000";
      Text(line, "");
      Text(line, "Stk");
      Money(line, l.unitCents, 5);
      EndRow(line);
      std::string& lineVat = Start(linesVat_, key);
      Id(lineVat, v.seq);
      Int(lineVat, pos);
      Int(lineVat, VatKey(l.rate));
      Money(lineVat, l.grossCents, 5);
      Money(lineVat, net, 5);
      Money(lineVat, vat, 5);
      EndRow(lineVat);
      auto& k = ByRate(byKey, l.rate);
      k[0] += l.grossCents;
      k[1] += net;
      k[2] += vat;
      total += l.grossCents;
      rates[l.rate] = true;
      if (v.type == "Beleg") {
        auto& c = cases[{l.gvType, l.rate}];
        c[0] += l.grossCents;
        c[1] += net;
        c[2] += vat;
      }
    }
    std::string& head = Start(transactions_, key);
    Id(head, v.seq);
    Text(head, v.number);
    Text(head, v.type);
    Text(head, "");
    Text(head, v.till);
    Text(head, "0");
    offsets_.Put(head, v.start);
    offsets_.Put(head, v.end);
    Text(head, v.user);
    Text(head, v.user);
    Money(head, total, 2);
    Empty(head, 9);
    EndRow(head);
    for (const auto& [rate, s] : byKey) {
      std::string& row = Start(transactionsVat_, key);
      Id(row, v.seq);
      Int(row, VatKey(rate));
      for (int64_t sum : s) Money(row, sum, 5);
      EndRow(row);
    }
    if (v.paid) {
      std::string& pay = Start(datapayment_, key);
      Id(pay, v.seq);
      Text(pay, "Bar");
      Text(pay, "Bar");
      Empty(pay, 2);
      Money(pay, total, 2);
      EndRow(pay);
    }
    if (v.refSeq != 0) {
      std::string& ref = Start(references_, key);
      Id(ref, v.seq);
      Text(ref, "");
      Text(ref, "Transaktion");
      Text(ref, "");
      offsets_.Put(ref, v.refTime);
      Text(ref, v.refTill);
      if (v.refZ > 0)
        Int(ref, v.refZ);
      else
        Text(ref, "");
      Id(ref, v.refSeq);
      EndRow(ref);
    }
    std::string& tse = Start(transactionsTse_, key);
    Id(tse, v.seq);
    Empty(tse, 7);
    Text(tse, "keine TSE angeschlossen");
    Text(tse, "");
    EndRow(tse);
    return v.type == "Beleg" && v.paid ? total : 0;
  }

  ExportSettings settings_;
  std::map<std::string, std::string> files_;
  Offsets offsets_;
  std::string* transactions_ = &files_["transactions.csv"];
  std::string* transactionsVat_ = &files_["transactions_vat.csv"];
  std::string* datapayment_ = &files_["datapayment.csv"];
  std::string* references_ = &files_["references.csv"];
  std::string* transactionsTse_ = &files_["transactions_tse.csv"];
  std::string* lines_ = &files_["lines.csv"];
  std::string* linesVat_ = &files_["lines_vat.csv"];
  std::string* cashpointclosing_ = &files_["cashpointclosing.csv"];
  std::string* location_ = &files_["location.csv"];
  std::string* cashregister_ = &files_["cashregister.csv"];
  std::string* vat_ = &files_["vat.csv"];
  std::string* businesscases_ = &files_["businesscases.csv"];
  std::string* payment_ = &files_["payment.csv"];
  std::string* cashPerCurrency_ = &files_["cash_per_currency.csv"];
};

// The tables' part of index.xml: the same in every export, so built once.
const std::string& IndexTables() {
  static const std::string tables = [] {
    std::string x;
    for (const Table& t : Tables()) {
      x += std::string("    <Table>\r\n      <URL>") + t.file + "</URL>\r\n      <Name>" + t.name +
           "</Name>\r\n      <Description>" + t.file + "</Description>\r\n      <UTF8 />\r\n"
           "      <DecimalSymbol>,</DecimalSymbol>\r\n      <DigitGroupingSymbol>.</DigitGroupingSymbol>\r\n"
           "      <Range><From>2</From></Range>\r\n      <VariableLength>\r\n"
           "        <ColumnDelimiter>;</ColumnDelimiter>\r\n        <RecordDelimiter>&#xD;&#xA;</RecordDelimiter>\r\n"
           "        <TextEncapsulator>\"</TextEncapsulator>\r\n";
      std::vector<Column> all = Key();
      all.insert(all.end(), t.columns.begin(), t.columns.end());
      for (const Column& c : all) {
        x += std::string("        <VariableColumn><Name>") + c.name + "</Name><Description>" + c.name + "</Description>";
        if (c.type == 'A')
          x += "<AlphaNumeric /><MaxLength>" + std::to_string(c.size) + "</MaxLength>";
        else if (c.size < 0)
          x += "<Numeric />";
        else
          x += "<Numeric><Accuracy>" + std::to_string(c.size) + "</Accuracy></Numeric>";
        x += "</VariableColumn>\r\n";
      }
      x += "      </VariableLength>\r\n    </Table>\r\n";
    }
    return x;
  }();
  return tables;
}

std::string IndexXml(const std::string& from, const std::string& to) {
  return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<!DOCTYPE DataSet SYSTEM \"gdpdu-01-09-2004.dtd\">\r\n<DataSet>\r\n  <Version>1.0</Version>\r\n"
         "  <DataSupplier><Name>Verkado</Name><Location>DEU</Location>"
         "<Comment>DSFinV-K 2.3, ohne TSE (keine zertifizierte technische Sicherheitseinrichtung)</Comment>"
         "</DataSupplier>\r\n  <Media>\r\n    <Name>DSFinV-K " +
         from + " bis " + to + "</Name>\r\n" + IndexTables() + "  </Media>\r\n</DataSet>\r\n";
}

// The elements index.xml uses, declared by us: the official GDPdU DTD of that
// name was not available here (unverified against the BZSt download).
std::string Dtd() {
  return "<!-- GDPdU description as used by this export's index.xml -->\r\n"
         "<!ELEMENT DataSet (Version, DataSupplier?, Media+)>\r\n"
         "<!ELEMENT Version (#PCDATA)>\r\n"
         "<!ELEMENT DataSupplier (Name, Location, Comment)>\r\n"
         "<!ELEMENT Media (Name, Table+)>\r\n"
         "<!ELEMENT Table (URL, Name?, Description?, UTF8?, DecimalSymbol?, DigitGroupingSymbol?, Range?, "
         "VariableLength)>\r\n"
         "<!ELEMENT VariableLength (ColumnDelimiter?, RecordDelimiter?, TextEncapsulator?, VariableColumn+)>\r\n"
         "<!ELEMENT VariableColumn (Name, Description?, (AlphaNumeric | Numeric), MaxLength?)>\r\n"
         "<!ELEMENT Numeric (Accuracy?)>\r\n<!ELEMENT AlphaNumeric EMPTY>\r\n<!ELEMENT UTF8 EMPTY>\r\n"
         "<!ELEMENT Range (From)>\r\n"
         "<!ELEMENT Name (#PCDATA)>\r\n<!ELEMENT Location (#PCDATA)>\r\n<!ELEMENT Comment (#PCDATA)>\r\n"
         "<!ELEMENT URL (#PCDATA)>\r\n<!ELEMENT Description (#PCDATA)>\r\n<!ELEMENT DecimalSymbol (#PCDATA)>\r\n"
         "<!ELEMENT DigitGroupingSymbol (#PCDATA)>\r\n<!ELEMENT From (#PCDATA)>\r\n"
         "<!ELEMENT ColumnDelimiter (#PCDATA)>\r\n<!ELEMENT RecordDelimiter (#PCDATA)>\r\n"
         "<!ELEMENT TextEncapsulator (#PCDATA)>\r\n<!ELEMENT MaxLength (#PCDATA)>\r\n<!ELEMENT Accuracy (#PCDATA)>\r\n";
}

std::string BonNumber(const std::string& receipt, int64_t seq) {
  const size_t first = receipt.find_first_not_of('0');
  const bool digits = !receipt.empty() && receipt.find_first_not_of("0123456789") == std::string::npos;
  if (!digits) return std::to_string(seq);
  return first == std::string::npos ? "0" : receipt.substr(first);
}

}  // namespace

ExportResult ExportDsfinvk(std::string_view journalBytes, const ExportSettings& settings) {
  ExportResult r;
  Reading in;
  // Room for about one booking per 200 bytes of journal (a one-line sale
  // takes that), so the table is not rebuilt again and again as it grows.
  in.booked.reserve(journalBytes.size() / 200);
  std::vector<Vorgang> open;
  Writer w(settings);
  int z = 0;
  ScanJournal(journalBytes, [&](const EntryView& e) {
    Vorgang v;
    v.seq = e.seq;
    v.start = v.end = e.time;
    UnescapeTo(e.user, v.user);
    UnescapeTo(e.till, v.till);
    if (e.kind == "VERKAUF" || e.kind == "PERSONALKAUF") {
      UnescapeTo(RawValue(e.data, "waehrung"), in.scratch);
      const bool dm = in.scratch == "DM";
      v.number = BonNumber(Value(e.data, "bon"), e.seq);
      v.lines = SaleLines(e, dm, in, e.seq);
      // A staff purchase is taken, not paid at the till: a benefit in kind.
      if (e.kind == "PERSONALKAUF") {
        v.type = "AVSachbezug";
        v.paid = false;
      }
      open.push_back(std::move(v));
    } else if (e.kind == "BELEGSTORNO") {
      v.number = std::to_string(e.seq);
      RawValuesTo(e.data, "b", in.values);
      for (std::string_view raw : in.values) {
        // NR/BETRAG: the amount before the cancellation, as the entry recorded it.
        const size_t slash = raw.find('/');
        UnescapeTo(raw.substr(0, slash), in.key);
        const auto it = in.booked.find(in.key);
        if (it == in.booked.end()) continue;
        const Booked& b = it->second;
        const std::string_view amount =
            slash == std::string_view::npos ? "0" : raw.substr(slash + 1, raw.find('/', slash + 1) - slash - 1);
        Line l = b.line;
        l.grossCents = -Cents(NumberIn(amount, in.scratch), b.dm);
        l.quantity = -l.quantity;
        v.lines.push_back(std::move(l));
        v.refSeq = b.vorgang;
        v.refTime = b.time;
        UnescapeTo(b.till, v.refTill);
        v.refZ = b.z;
      }
      if (!v.lines.empty()) open.push_back(std::move(v));
    } else if (e.kind == "TAGESABSCHLUSS") {
      Closing c{++z, v.till, e.time, std::move(open)};
      open.clear();
      open.reserve(c.vorgaenge.size());  // the next day is much like this one
      // A cancellation of a receipt of this same closing refers to it.
      for (Vorgang& o : c.vorgaenge)
        if (o.refSeq != 0 && o.refZ == 0) o.refZ = c.z;
      for (Booked* b : in.unclosed) b->z = c.z;
      in.unclosed.clear();
      // Written as it closes: a year's Vorgänge are never all held at once.
      const std::string_view day = c.created.substr(0, 10);
      if (day < settings.from || day > settings.to) return;
      w.Add(c);
      w.ExpectTotal(static_cast<double>(e.offset + 1) / static_cast<double>(journalBytes.size()));
      ++r.closings;
      r.transactions += static_cast<int>(c.vorgaenge.size());
    }
  });
  r.openTransactions = static_cast<int>(open.size());
  r.files = w.TakeFiles();
  r.files["index.xml"] = IndexXml(settings.from, settings.to);
  r.files["gdpdu-01-09-2004.dtd"] = Dtd();
  return r;
}

bool WriteDsfinvkExport(const ExportSettings& settings, const std::string& dir, ExportResult& result,
                        std::string& error) {
  const std::optional<std::string> bytes = ReadJournalFile();
  if (!bytes) {
    error = "FISKAL.JNL nicht lesbar";
    return false;
  }
  result = ExportDsfinvk(*bytes, settings);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const auto& [name, content] : result.files) {
    const std::string path = dir + "/" + name;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << content;
    f.flush();
    if (!f) {
      error = path + " nicht geschrieben";
      return false;
    }
  }
  return true;
}

}  // namespace verkado::journal
