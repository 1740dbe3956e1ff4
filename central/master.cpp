// Central prices into the shop's article master "ABASE.SDB": asked for by
// version, written whole through the crash-safe rewrite under the shop lock.
#include "central/master.h"

#include <map>

#include "central/pg.h"
#include "common/filenames.h"
#include "common/records.h"
#include "common/rewrite.h"
#include "journal/entry.h"
#include "journal/journal_file.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/shop_lock.h"

namespace verkado::central {

namespace {

struct CentralPrice {
  std::string artnr;
  double price = 0;
  std::string changed;  // YYYY-MM-DDThh:mm:ss
};

std::string Trimmed(const std::string& s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

// The time of the latest price change the till made, per article number.
std::map<std::string, std::string> TillPriceChanges() {
  std::map<std::string, std::string> latest;
  const std::string bytes = journal::ReadJournalBytes();
  journal::ScanJournal(bytes, [&](const journal::EntryView& e) {
    if (e.kind == "PREIS") latest[journal::Value(e.data, "artnr")] = std::string(e.time);
  });
  return latest;
}

}  // namespace

int64_t ReadStateMasterVersion() {
  dos::TextFile f;
  if (!f.OpenRead(kStateFile)) return 0;
  std::string line;
  while (f.ReadLine(line)) {
    if (line.rfind("master=", 0) != 0) continue;
    try {
      return std::stoll(line.substr(7));
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

MasterResult ApplyMasterData(PGconn* conn, int64_t fromVersion) {
  MasterResult res;
  res.version = fromVersion;
  std::string error;
  auto r = Exec(conn,
                "SELECT artnr, price, to_char(changed, 'YYYY-MM-DD\"T\"HH24:MI:SS'), version FROM articles "
                "WHERE version > $1 ORDER BY version",
                {std::to_string(fromVersion)}, error);
  if (!r) {
    res.status = MasterStatus::NoServer;
    res.log.push_back("master data not read: " + error);
    return res;
  }
  const int rows = PQntuples(r->get());
  if (rows == 0) return res;
  std::map<std::string, CentralPrice> prices;  // the latest version per article
  int64_t newest = fromVersion;
  for (int i = 0; i < rows; ++i) {
    prices[Cell(*r, i, 0)] = {Cell(*r, i, 0), std::stod(Cell(*r, i, 1)), Cell(*r, i, 2)};
    newest = std::max<int64_t>(newest, std::stoll(Cell(*r, i, 3)));
  }

  platform::ShopLock lock;
  std::string holder;
  if (lock.Take("verkado-sync", holder) != platform::ShopLock::Outcome::Taken) {
    res.status = MasterStatus::ShopHeld;
    res.log.push_back("master data waits: the shop is held (" + holder + ")");
    return res;
  }
  dos::RecordFile file;
  if (!file.Open(files::kArticles, ArticleRecord::kSize)) {
    res.status = MasterStatus::Failed;
    res.log.push_back("master data not written: ABASE.SDB cannot be opened");
    return res;
  }
  const std::map<std::string, std::string> tillChanges = TillPriceChanges();
  std::vector<ArticleRecord> articles;
  std::vector<uint8_t> bytes(ArticleRecord::kSize);
  for (int64_t i = 0; i < file.Count(); ++i) {
    file.Read(i, bytes);
    articles.push_back(Decode<ArticleRecord>(bytes));
  }
  bool changed = false;
  for (ArticleRecord& a : articles) {
    const std::string number = platform::cp437::ToUtf8(Trimmed(a.number));
    const auto c = prices.find(number);
    if (c == prices.end()) continue;
    const auto till = tillChanges.find(number);
    if (till != tillChanges.end() && till->second > c->second.changed) {
      res.log.push_back("article " + number + ": price changed at the till at " + till->second +
                        ", after the centre's change at " + c->second.changed + "; the till's price stays");
    } else if (a.price != c->second.price) {
      res.log.push_back("article " + number + ": price " + journal::AmountText(a.price) + " -> " +
                        journal::AmountText(c->second.price) + " from the centre");
      a.price = c->second.price;
      changed = true;
    }
    prices.erase(c);
  }
  for (const auto& [number, p] : prices)
    res.log.push_back("article " + number + " is not in this shop; its central price is left out");
  if (changed) {
    std::vector<uint8_t> out;
    out.reserve(articles.size() * ArticleRecord::kSize);
    for (const ArticleRecord& a : articles) {
      const auto enc = Encode(a);
      out.insert(out.end(), enc.begin(), enc.end());
    }
    if (!RewriteRecordFile(file, files::kArticleScratch, out)) {
      res.status = MasterStatus::Failed;
      res.log.push_back("master data not written: the rewrite of ABASE.SDB failed, the old file stays");
      return res;
    }
  }
  res.status = MasterStatus::Applied;
  res.version = newest;
  return res;
}

}  // namespace verkado::central
