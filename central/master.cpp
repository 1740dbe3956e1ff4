// Central articles and customers into the shop's "ABASE.SDB" and "kunden.sdb":
// asked for by version, written whole through the crash-safe rewrite under
// the shop lock.
#include "central/master.h"

#include <map>
#include <optional>

#include "central/pg.h"
#include "common/filenames.h"
#include "common/records.h"
#include "common/texts.h"
#include "common/rewrite.h"
#include "journal/entry.h"
#include "journal/journal_file.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/shop_lock.h"

namespace verkado::central {

namespace {

using Opt = std::optional<std::string>;

// One row of the centre's article query. The optional fields are empty where the column is SQL
// NULL, and an empty field leaves the shop's value as it is. The price change time is kept as text
// and compared as text with the till's journal times.
struct CentralArticle {
  std::string artnr;
  std::string text;
  Opt price;
  std::string changed;  // of the price, YYYY-MM-DDThh:mm:ss
  Opt vat, supplier, orderNumber, purchasePrice;
};

// texts[i] holds the value for kCustomerTexts[i]. The apply step in ApplyCustomers indexes it for
// every entry, so it must hold one value per entry.
struct CentralCustomer {
  int32_t number = 0;
  std::vector<Opt> texts;  // in the order of kCustomerTexts
  Opt discount;
};

struct CustomerText {
  MasterField field;
  std::string CustomerRecord::*member;
};
// The order of this table fixes three things: the customer columns in the SELECT (from column 2
// on), the order of CentralCustomer::texts, and the order of CustomerFields. Adding an entry adds
// all three together.
const CustomerText kCustomerTexts[] = {
    {{"--salutation", "salutation", 5}, &CustomerRecord::salutation},
    {{"--first-name", "first_name", 20}, &CustomerRecord::firstName},
    {{"--last-name", "last_name", 20}, &CustomerRecord::lastName},
    {{"--street", "street", 27}, &CustomerRecord::street},
    {{"--postcode", "postcode", 5}, &CustomerRecord::postcode},
    {{"--city", "city", 20}, &CustomerRecord::city},
    {{"--phone", "phone", 20}, &CustomerRecord::phone},
    {{"--fax", "fax", 20}, &CustomerRecord::fax},
    {{"--email", "email", 25}, &CustomerRecord::email},
    {{"--birthday", "birthday", 10}, &CustomerRecord::birthday},
    {{"--notes", "notes", 50}, &CustomerRecord::notes},
};

// A NULL cell becomes nullopt, so Take and TakeNumber skip that field. An empty string is a real
// value and is taken.
Opt Maybe(const Result& r, int row, int col) {
  if (IsNull(r, row, col)) return std::nullopt;
  return Cell(r, row, col);
}

// Strips only trailing spaces, which are the padding of fixed-width record fields. For example
// "12345   " gives "12345", and an all-space field gives "".
std::string Trimmed(const std::string& s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

// The time of the latest price change the till made, per article number.
std::map<std::string, std::string> TillPriceChanges() {
  // Later journal entries overwrite earlier ones, so each article ends with the time of the last
  // PREIS entry scanned.
  std::map<std::string, std::string> latest;
  const std::string bytes = journal::ReadJournalBytes();
  journal::ScanJournal(bytes, [&](const journal::EntryView& e) {
    if (e.kind == "PREIS") latest[journal::Value(e.data, "artnr")] = std::string(e.time);
  });
  return latest;
}

// A shop field set to the centre's value when the centre holds one that
// differs; logged with the old value.
void Take(const std::string& what, std::string& field, const Opt& central, MasterResult& res, bool& changed) {
  // The centre's text is converted to CP437 before the comparison, so a value that is equal in
  // both encodings is neither logged nor rewritten. The log shows both sides in UTF-8.
  if (!central) return;
  const std::string value = platform::cp437::FromUtf8(*central);
  if (value == field) return;
  res.log.push_back(what + ": " + platform::cp437::ToUtf8(field) + " -> " + *central + " from the centre");
  field = value;
  changed = true;
}
template <class N> void TakeNumber(const std::string& what, N& field, const Opt& central, MasterResult& res,
                                   bool& changed) {
  if (!central) return;
  // For an integer N the cast truncates: a centre VAT of "7.5" becomes 7, and is then compared
  // with the shop's 7 as equal.
  const N value = static_cast<N>(std::stod(*central));
  if (value == field) return;
  res.log.push_back(what + ": " + journal::AmountText(field) + " -> " + journal::AmountText(value) +
                    " from the centre");
  field = value;
  changed = true;
}

// Concatenates every record's encoding, R::kSize bytes each and in vector order, then hands the
// whole file image to RewriteRecordFile under the scratch name.
template <class R> bool WriteWhole(dos::RecordFile& file, std::string_view scratch, const std::vector<R>& records) {
  std::vector<uint8_t> out;
  out.reserve(records.size() * R::kSize);
  for (const R& r : records) {
    const auto enc = Encode(r);
    out.insert(out.end(), enc.begin(), enc.end());
  }
  return RewriteRecordFile(file, scratch, out);
}

// Reads record by record by index, so the vector order is the file order. WriteWhole later writes
// it back in that order.
template <class R> std::vector<R> ReadAll(dos::RecordFile& file) {
  std::vector<R> records;
  std::vector<uint8_t> bytes(R::kSize);
  for (int64_t i = 0; i < file.Count(); ++i) {
    file.Read(i, bytes);
    records.push_back(Decode<R>(bytes));
  }
  return records;
}

// false: ABASE.SDB could not be written; it is then unchanged.
bool ApplyArticles(std::map<std::string, CentralArticle> central, MasterResult& res) {
  // With no centre articles, the file is not even opened and the call counts as success.
  if (central.empty()) return true;
  dos::RecordFile file;
  if (!file.Open(files::kArticles, ArticleRecord::kSize)) {
    res.log.push_back("master data not written: ABASE.SDB cannot be opened");
    return false;
  }
  // The journal is read once per call, before the loop, not once per article.
  const std::map<std::string, std::string> tillChanges = TillPriceChanges();
  std::vector<ArticleRecord> articles = ReadAll<ArticleRecord>(file);
  bool changed = false;
  for (ArticleRecord& a : articles) {
    // Shop numbers are padded CP437 text. They are trimmed and converted to UTF-8 to match the
    // centre's map keys.
    const std::string number = platform::cp437::ToUtf8(Trimmed(a.number));
    const auto c = central.find(number);
    if (c == central.end()) continue;
    const CentralArticle& ca = c->second;
    const std::string what = "article " + number;
    const auto till = tillChanges.find(number);
    const double price = std::stod(ca.price.value_or("0"));
    // The till's price wins when its last PREIS time is later than the centre's price_changed. On
    // the same day, a till time of 10:05:00 sorts after a centre time of 09:00:00 as text, so the
    // till's price stays.
    if (ca.price && till != tillChanges.end() && till->second > ca.changed) {
      res.log.push_back(what + ": price changed at the till at " + till->second +
                        ", after the centre's change at " + ca.changed + "; the till's price stays");
    } else if (ca.price && a.price != price) {
      res.log.push_back(what + ": price " + journal::AmountText(a.price) + " -> " + journal::AmountText(price) +
                        " from the centre");
      a.price = price;
      changed = true;
    }
    // An empty centre name counts as no name, so the centre cannot blank a shop name.
    if (!ca.text.empty()) Take(what + " name", a.name, ca.text, res, changed);
    TakeNumber(what + " VAT rate", a.vatRate, ca.vat, res, changed);
    Take(what + " supplier", a.supplierId, ca.supplier, res, changed);
    Take(what + " order number", a.orderNumber, ca.orderNumber, res, changed);
    TakeNumber(what + " purchase price", a.purchasePrice, ca.purchasePrice, res, changed);
    // After the loop, the map holds only the articles the shop does not have yet.
    central.erase(c);
  }
  // New articles need a price and a number within kArticleNumberLength once converted to CP437.
  // Either failure drops only that article.
  for (const auto& [number, ca] : central) {
    if (!ca.price) {
      res.log.push_back("article " + number + ": new at the centre without a price; left out");
      continue;
    }
    ArticleRecord a;
    a.number = platform::cp437::FromUtf8(number);
    if (a.number.size() > kArticleNumberLength) {
      res.log.push_back("article " + number + ": the number is longer than 15 characters; left out");
      continue;
    }
    a.name = platform::cp437::FromUtf8(ca.text);
    a.price = std::stod(*ca.price);
    a.vatRate = static_cast<int16_t>(std::stoi(ca.vat.value_or("0")));
    a.supplierId = platform::cp437::FromUtf8(ca.supplier.value_or(""));
    a.orderNumber = platform::cp437::FromUtf8(ca.orderNumber.value_or(""));
    a.purchasePrice = std::stod(ca.purchasePrice.value_or("0"));
    articles.push_back(a);  // stock 0: the till counts it in
    res.log.push_back("article " + number + ": new from the centre, price " + journal::AmountText(a.price));
    changed = true;
  }
  // The file is rewritten only when some field changed or an article was added. Without a change,
  // the file stays untouched.
  if (changed && !WriteWhole(file, files::kArticleScratch, articles)) {
    res.log.push_back("master data not written: the rewrite of ABASE.SDB failed, the old file stays");
    return false;
  }
  return true;
}

// false: kunden.sdb could not be written; it is then unchanged.
bool ApplyCustomers(std::map<int32_t, CentralCustomer> central, MasterResult& res) {
  if (central.empty()) return true;
  dos::RecordFile file;
  bool created = false;
  // A missing kunden.sdb is created here, so new customers can still be written.
  if (!OpenOrCreateRecordFile(file, files::kCustomers, CustomerRecord::kSize, created)) {
    res.log.push_back("master data not written: kunden.sdb cannot be opened");
    return false;
  }
  std::vector<CustomerRecord> customers = ReadAll<CustomerRecord>(file);
  bool changed = false;
  // Shared by updates and new customers. For a new record, every non-NULL centre field is logged
  // as a change from the record's default.
  const auto apply = [&](CustomerRecord& r, const CentralCustomer& cc) {
    const std::string what = "customer " + std::to_string(cc.number);
    for (size_t i = 0; i < std::size(kCustomerTexts); ++i)
      Take(what + " " + std::string(kCustomerTexts[i].field.column), r.*kCustomerTexts[i].member, cc.texts[i], res,
           changed);
    TakeNumber(what + " discount", r.discount, cc.discount, res, changed);
  };
  for (CustomerRecord& r : customers) {
    const auto c = central.find(r.number);
    if (c == central.end()) continue;
    apply(r, c->second);
    central.erase(c);
  }
  for (const auto& [number, cc] : central) {
    CustomerRecord r;
    r.number = number;
    // A new customer is dated with the day it arrives from the centre.
    r.createdOn = DateText();
    apply(r, cc);
    customers.push_back(r);
    res.log.push_back("customer " + std::to_string(number) + ": new from the centre");
    changed = true;
  }
  if (changed && !WriteWhole(file, files::kCustomerScratch, customers)) {
    res.log.push_back("master data not written: the rewrite of kunden.sdb failed, the old file stays");
    return false;
  }
  return true;
}

}  // namespace

const std::vector<MasterField>& ArticleFields() {
  static const std::vector<MasterField> fields{{"--name", "text", 30},          {"--price", "price", 0},
                                               {"--vat", "vat", 0},            {"--supplier", "supplier", 16},
                                               {"--order-number", "order_number", 20},
                                               {"--purchase-price", "purchase_price", 0}};
  return fields;
}

// Built once from kCustomerTexts with discount appended, so it keeps the same order as the query
// columns.
const std::vector<MasterField>& CustomerFields() {
  static const std::vector<MasterField> fields = [] {
    std::vector<MasterField> f;
    for (const CustomerText& t : kCustomerTexts) f.push_back(t.field);
    f.push_back({"--discount", "discount", 0});
    return f;
  }();
  return fields;
}

// Returns the rest of the first line that starts with "key=". A missing file or a missing key
// gives "".
std::string ReadStateValue(std::string_view key) {
  dos::TextFile f;
  if (!f.OpenRead(kStateFile)) return "";
  const std::string prefix = std::string(key) + "=";
  std::string line;
  while (f.ReadLine(line))
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  return "";
}

// An empty or non-numeric value gives 0, so every row with a version above 0 is asked for.
int64_t ReadStateMasterVersion() {
  try {
    return std::stoll(ReadStateValue("master"));
  } catch (const std::exception&) {
    return 0;
  }
}

MasterResult ApplyMasterData(PGconn* conn, int64_t fromVersion) {
  MasterResult res;
  res.version = fromVersion;
  std::string error;
  std::string customerColumns;
  // The list ends with ", ", so "discount" can follow it directly in the query.
  for (const CustomerText& t : kCustomerTexts) customerColumns += std::string(t.field.column) + ", ";
  // ORDER BY version makes a later row for the same artnr overwrite the earlier one in the map.
  auto a = Exec(conn,
                "SELECT artnr, text, price, to_char(price_changed, 'YYYY-MM-DD\"T\"HH24:MI:SS'), version, vat, supplier, "
                "order_number, purchase_price FROM articles WHERE version > $1 ORDER BY version",
                {std::to_string(fromVersion)}, error);
  // The customers are asked for only after the articles query succeeded, so error holds the first
  // failure.
  auto c = a ? Exec(conn,
                    "SELECT number, version, " + customerColumns +
                        "discount FROM customers WHERE version > $1 ORDER BY version",
                    {std::to_string(fromVersion)}, error)
             : std::nullopt;
  if (!a || !c) {
    res.status = MasterStatus::NoServer;
    res.log.push_back("master data not read: " + error);
    return res;
  }
  // With nothing new, it returns without taking the lock and with the version unchanged.
  if (PQntuples(a->get()) == 0 && PQntuples(c->get()) == 0) return res;
  std::map<std::string, CentralArticle> articles;  // the latest version of each
  int64_t newest = fromVersion;
  for (int i = 0; i < PQntuples(a->get()); ++i) {
    // Column 4 (the version) is left out of the record and only raises newest.
    articles[Cell(*a, i, 0)] = {Cell(*a, i, 0),  Cell(*a, i, 1),  Maybe(*a, i, 2), Cell(*a, i, 3),
                                Maybe(*a, i, 5), Maybe(*a, i, 6), Maybe(*a, i, 7), Maybe(*a, i, 8)};
    newest = std::max<int64_t>(newest, std::stoll(Cell(*a, i, 4)));
  }
  std::map<int32_t, CentralCustomer> customers;
  for (int i = 0; i < PQntuples(c->get()); ++i) {
    // The columns are number 0, version 1, texts 2 to 12, and discount 13. texts is cleared so
    // that a later row for the same number replaces the earlier one instead of appending to it.
    CentralCustomer& cc = customers[std::stoi(Cell(*c, i, 0))];
    cc.number = std::stoi(Cell(*c, i, 0));
    cc.texts.clear();
    for (size_t f = 0; f < std::size(kCustomerTexts); ++f) cc.texts.push_back(Maybe(*c, i, static_cast<int>(2 + f)));
    cc.discount = Maybe(*c, i, static_cast<int>(2 + std::size(kCustomerTexts)));
    newest = std::max<int64_t>(newest, std::stoll(Cell(*c, i, 1)));
  }

  // The lock is taken only after both queries, so the database reads never hold the shop. When the
  // shop is held, the version stays, and the next call asks for the same rows again.
  platform::ShopLock lock;
  std::string holder;
  if (lock.Take("verkado-sync", holder) != platform::ShopLock::Outcome::Taken) {
    res.status = MasterStatus::ShopHeld;
    res.log.push_back("master data waits: the shop is held (" + holder + ")");
    return res;
  }
  // If the articles fail, the customers are not tried. If the customers fail, ABASE.SDB may
  // already be rewritten, yet the version stays at fromVersion. Asking again then re-applies
  // articles that now compare equal.
  if (!ApplyArticles(std::move(articles), res) || !ApplyCustomers(std::move(customers), res)) {
    res.status = MasterStatus::Failed;
    return res;
  }
  res.status = MasterStatus::Applied;
  // The version advances only when both files were applied.
  res.version = newest;
  return res;
}

}  // namespace verkado::central
