// The DSFinV-K export: the journal's sales, receipt cancellations and daily
// closes turned into closings of Vorgänge, written as the format's CSV files.
// Money is held in whole euro cents, so every sum the format checks is exact.
#include "journal/dsfinvk.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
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

std::vector<Table> Tables() {
  const Column bon{"BON_ID", 'A', 40};
  return {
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
}

// ---- Values ----

std::string Money(int64_t cents, int decimals) {
  const bool negative = cents < 0;
  const int64_t a = negative ? -cents : cents;
  std::string frac = std::to_string(a % 100);
  if (frac.size() < 2) frac.insert(0, "0");
  frac.resize(static_cast<size_t>(decimals), '0');
  return (negative ? "-" : "") + std::to_string(a / 100) + "," + frac;
}

std::string Quantity(int q) { return std::to_string(q) + ",000"; }

std::string CsvField(const std::string& v) {
  if (v.find_first_of(";\"\r\n") == std::string::npos) return v;
  std::string out = "\"";
  for (char c : v) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? ";" : "") + CsvField(fields[i]);
  return line + "\r\n";
}

// The till's local time with its offset, as the format asks ("+01:00").
std::string WithOffset(std::string_view time) {
  // A time that is not a date and time is given as it stands.
  if (time.size() != 19 || time.find_first_not_of("0123456789-T:") != std::string_view::npos) return std::string(time);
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
  const long off = local.tm_gmtoff / 60;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", off < 0 ? '-' : '+', std::labs(off) / 60, std::labs(off) % 60);
  return std::string(time) + buf;
}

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
  std::string number, text, gvType = "Umsatz";
  int quantity = 0, rate = 0;
  int64_t unitCents = 0, grossCents = 0;
};

struct Vorgang {
  std::string id, number, type = "Beleg", start, end, user, till;
  bool paid = true;
  std::vector<Line> lines;
  std::string refId, refTime, refTill;
  int refZ = 0;
};

struct Booked {  // a booking as sold, for its later cancellation
  Line line;
  bool dm = false;
  std::string vorgang, time, till;
  int z = 0;  // closing number, 0 until closed
};

// Locale-independent: setup runs with the user's locale.
double ToDouble(const std::string& s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

int ToInt(const std::string& s) {
  int v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// Lines of a sale, the discount spread over the VAT rates as lines of its own.
std::vector<Line> SaleLines(const EntryView& e, bool dm, std::map<std::string, Booked>& booked, const std::string& id) {
  std::vector<Line> lines;
  std::map<int, int64_t> grossByRate;
  for (std::string_view raw : RawValues(e.data, "b")) {
    const std::vector<std::string> p = SplitParts(raw);
    if (p.size() < 7) continue;
    Line l;
    l.number = p[1];
    l.text = p[2];
    l.quantity = ToInt(p[3]);
    l.unitCents = Cents(ToDouble(p[4]), dm);
    l.grossCents = Cents(ToDouble(p[5]), dm);
    l.rate = ToInt(p[6]);
    // The till's only deposit line is an article of negative price (empties
    // taken back); the format books it as a deposit repaid. A deposit
    // charged has no mark of its own at the till and stays a sale.
    if (l.unitCents < 0) l.gvType = "PfandRueckzahlung";
    grossByRate[l.rate] += l.grossCents;
    lines.push_back(l);
    booked[p[0]] = {l, dm, id, std::string(e.time), Unescape(e.till)};
  }
  const int64_t discount = Cents(ToDouble(Value(e.data, "rabatt")), dm);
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
  std::string till, created;
  std::vector<Vorgang> vorgaenge;
};

class Writer {
 public:
  explicit Writer(const ExportSettings& s) : settings_(s) {
    for (const Table& t : Tables()) {
      std::vector<std::string> header;
      for (const Column& c : Key()) header.push_back(c.name);
      for (const Column& c : t.columns) header.push_back(c.name);
      files_[t.file] = CsvLine(header);
    }
  }
  void Add(const Closing& c) {
    const std::vector<std::string> key{c.till, WithOffset(c.created), std::to_string(c.z)};
    std::map<std::pair<std::string, int>, std::array<int64_t, 3>> cases;
    std::map<int, bool> rates;
    int64_t payments = 0;
    for (const Vorgang& v : c.vorgaenge) payments += AddVorgang(key, v, cases, rates);
    for (const auto& [k, sums] : cases)
      Row("businesscases.csv", key, {k.first, "", "0", std::to_string(VatKey(k.second)), Money(sums[0], 5),
                                      Money(sums[1], 5), Money(sums[2], 5)});
    if (!c.vorgaenge.empty()) {
      Row("payment.csv", key, {"Bar", "Bar", Money(payments, 2)});
      Row("cash_per_currency.csv", key, {"EUR", Money(payments, 2)});
    }
    const std::string first = c.vorgaenge.empty() ? "" : c.vorgaenge.front().id;
    const std::string last = c.vorgaenge.empty() ? "" : c.vorgaenge.back().id;
    Row("cashpointclosing.csv", key, {"", "2.3", first, last, settings_.name, settings_.street, settings_.postcode,
                                       settings_.city, "DEU", settings_.taxNumber, "", Money(payments, 2),
                                       Money(payments, 2)});
    Row("location.csv", key, {settings_.name, settings_.street, settings_.postcode, settings_.city, "DEU", ""});
    Row("cashregister.csv", key, {"Verkado", "Verkado", c.till, "Verkado", settings_.softwareVersion, "EUR", "0"});
    for (const auto& [rate, used] : rates)
      Row("vat.csv", key, {std::to_string(VatKey(rate)), Money(rate * 100, 2), std::to_string(rate) + " %"});
  }
  std::map<std::string, std::string> Files() const { return files_; }

 private:
  void Row(const std::string& file, const std::vector<std::string>& key, std::vector<std::string> fields) {
    fields.insert(fields.begin(), key.begin(), key.end());
    files_[file] += CsvLine(fields);
  }
  // Writes one Vorgang; gives what was paid in a Beleg.
  int64_t AddVorgang(const std::vector<std::string>& key, const Vorgang& v,
                     std::map<std::pair<std::string, int>, std::array<int64_t, 3>>& cases, std::map<int, bool>& rates) {
    std::map<int, std::array<int64_t, 3>> byKey;
    int64_t total = 0;
    for (size_t i = 0; i < v.lines.size(); ++i) {
      const Line& l = v.lines[i];
      const std::string pos = std::to_string(i + 1);
      const int64_t net = Net(l), vat = l.grossCents - net;
      Row("lines.csv", key, {v.id, pos, "", l.text, v.till, l.gvType, "", "0", "0", "0", l.number, "", "", "",
                             Quantity(l.quantity), "", "Stk", Money(l.unitCents, 5)});
      Row("lines_vat.csv", key, {v.id, pos, std::to_string(VatKey(l.rate)), Money(l.grossCents, 5), Money(net, 5),
                                 Money(vat, 5)});
      auto& k = byKey[l.rate];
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
    Row("transactions.csv", key, {v.id, v.number, v.type, "", v.till, "0", WithOffset(v.start), WithOffset(v.end),
                                  v.user, v.user, Money(total, 2), "", "", "", "", "", "", "", "", ""});
    for (const auto& [rate, s] : byKey)
      Row("transactions_vat.csv", key, {v.id, std::to_string(VatKey(rate)), Money(s[0], 5), Money(s[1], 5),
                                        Money(s[2], 5)});
    if (v.paid) Row("datapayment.csv", key, {v.id, "Bar", "Bar", "", "", Money(total, 2)});
    if (!v.refId.empty())
      Row("references.csv", key, {v.id, "", "Transaktion", "", WithOffset(v.refTime), v.refTill,
                                  v.refZ > 0 ? std::to_string(v.refZ) : "", v.refId});
    Row("transactions_tse.csv", key, {v.id, "", "", "", "", "", "", "", "keine TSE angeschlossen", ""});
    return v.type == "Beleg" && v.paid ? total : 0;
  }

  ExportSettings settings_;
  std::map<std::string, std::string> files_;
};

std::string IndexXml(const std::string& from, const std::string& to) {
  std::string x = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                  "<!DOCTYPE DataSet SYSTEM \"gdpdu-01-09-2004.dtd\">\r\n<DataSet>\r\n  <Version>1.0</Version>\r\n"
                  "  <DataSupplier><Name>Verkado</Name><Location>DEU</Location>"
                  "<Comment>DSFinV-K 2.3, ohne TSE (keine zertifizierte technische Sicherheitseinrichtung)</Comment>"
                  "</DataSupplier>\r\n  <Media>\r\n    <Name>DSFinV-K " + from + " bis " + to + "</Name>\r\n";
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
  return x + "  </Media>\r\n</DataSet>\r\n";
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
  std::map<std::string, Booked> booked;
  std::vector<Vorgang> open;
  std::vector<Closing> closings;
  int z = 0;
  ScanJournal(journalBytes, [&](const EntryView& e) {
    const std::string id = "V" + std::to_string(e.seq);
    Vorgang v;
    v.id = id;
    v.start = v.end = std::string(e.time);
    v.user = Unescape(e.user);
    v.till = Unescape(e.till);
    if (e.kind == "VERKAUF" || e.kind == "PERSONALKAUF") {
      const bool dm = Value(e.data, "waehrung") == "DM";
      v.number = BonNumber(Value(e.data, "bon"), e.seq);
      v.lines = SaleLines(e, dm, booked, id);
      // A staff purchase is taken, not paid at the till: a benefit in kind.
      if (e.kind == "PERSONALKAUF") {
        v.type = "AVSachbezug";
        v.paid = false;
      }
      open.push_back(v);
    } else if (e.kind == "BELEGSTORNO") {
      v.number = std::to_string(e.seq);
      for (std::string_view raw : RawValues(e.data, "b")) {
        const std::vector<std::string> p = SplitParts(raw);
        const auto it = booked.find(p.at(0));
        if (it == booked.end()) continue;
        Line l = it->second.line;
        // The amount before the cancellation, as the entry recorded it.
        l.grossCents = -Cents(ToDouble(p.size() > 1 ? p[1] : "0"), it->second.dm);
        l.quantity = -l.quantity;
        v.lines.push_back(l);
        v.refId = it->second.vorgang;
        v.refTime = it->second.time;
        v.refTill = it->second.till;
        v.refZ = it->second.z;
      }
      if (!v.lines.empty()) open.push_back(v);
    } else if (e.kind == "TAGESABSCHLUSS") {
      Closing c{++z, Unescape(e.till), std::string(e.time), std::move(open)};
      open.clear();
      // A cancellation of a receipt of this same closing refers to it.
      for (Vorgang& o : c.vorgaenge)
        if (!o.refId.empty() && o.refZ == 0) o.refZ = c.z;
      for (auto& [number, b] : booked)
        if (b.z == 0) b.z = c.z;
      closings.push_back(std::move(c));
    }
  });
  Writer w(settings);
  for (const Closing& c : closings) {
    const std::string day = c.created.substr(0, 10);
    if (day < settings.from || day > settings.to) continue;
    w.Add(c);
    ++r.closings;
    r.transactions += static_cast<int>(c.vorgaenge.size());
  }
  r.openTransactions = static_cast<int>(open.size());
  r.files = w.Files();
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
