// LIEFERCheck, the order proposal: every article at or below a stock limit
// and not on order, with the date and quantity of its latest sale.
#include <string>
#include <vector>

#include "common/filenames.h"
#include "common/record_scan.h"
#include "common/records.h"
#include "common/reportstore.h"
#include "common/screen.h"
#include "platform/console.h"
#include "platform/files.h"
#include "reports/record_bytes.h"
#include "reports/stock_report.h"
#include "reports/text_index.h"

namespace verkado {
namespace {

// The failure message stays until the user has read it: the viewer that
// follows would draw over it at once.
void Fail(std::string_view message) {
  platform::WriteLn();
  platform::WriteLn(message);
  platform::WriteLn();
  platform::WriteLn("  Weiter mit <ESC>...");
  platform::Flush();
  while (platform::ReadKey() != platform::key::Esc) {
  }
}

void DrawEntryScreen() {
  const std::string rule(72, '\xc4');
  platform::WriteLn(" Verkado" + std::string(19, ' ') + "\xc4\xf0\xc4\xc4 LieferCheck \xc4\xf0\xc4\xc4");
  platform::TextColor(platform::Yellow);
  platform::TextBackground(platform::Red);
  std::string ask = "Bitte geben Sie ein Suchkriterium an!";
  ask.resize(72, ' ');
  const std::string rows[] = {rule, ask,
                              "Suche nach Produkten, die die Mindestmenge von      St\x81"
                              "ck unterschreiten",
                              rule};
  for (int i = 0; i < 4; ++i) {
    platform::GotoXY(2, 3 + i);
    platform::WriteLn(rows[i]);
  }
}

int16_t ReadStockLimit() {
  platform::TextColor(platform::Blue);
  platform::TextBackground(platform::Black);
  platform::WriteAt(49, 5, "     ");
  const int16_t limit = EditNumber(49, 5);
  platform::TextColor(platform::Red);
  platform::TextBackground(platform::LightGray);
  platform::GotoXY(2, 7);
  platform::WriteLn("Bitte haben Sie einen kleinen Augenblick Geduld...");
  platform::Flush();
  return limit;
}

// The latest sale of an article: what its line shows of it.
struct Sale {
  std::string date;
  int16_t quantity = 0;
  bool found = false;
};

// The latest booking (highest index) whose text equals each wanted name,
// searched from the end of the cash book and stopped once all are found.
void FindLatestSales(dos::RecordFile& cash, const TextIndex& wanted, std::vector<Sale>& latest) {
  size_t open = wanted.Size();
  if (open == 0) return;
  ForEachBlockFromEnd(cash, [&](int64_t, Bytes block) {
    for (size_t i = block.size() / CashBookRecord::kSize; i-- > 0 && open > 0;) {
      const BookingBytes booking{block.data() + i * CashBookRecord::kSize};
      const int64_t name = wanted.Find(booking.Text());
      if (name == TextIndex::kMissing) continue;
      Sale& sale = latest[static_cast<size_t>(name)];
      if (sale.found) continue;
      sale = {std::string(booking.Date()), booking.Quantity(), true};
      --open;
    }
    return open > 0;
  });
}

std::string Cut(std::string text) {
  if (text.size() > 75) text.resize(75);
  return text;
}

}  // namespace

void LIEFERCheck() {
  platform::ClrScr();
  dos::RecordFile cash;
  if (!cash.Open(files::kCashBook, CashBookRecord::kSize)) {
    Fail("LIEFERCheck - Fehler: In der Kasse wurden noch keine Ums\x84tze erfasst...");
    return;
  }
  dos::RecordFile articles;
  if (!articles.Open(files::kArticles, ArticleRecord::kSize)) {
    cash.Close();
    Fail("LIEFERCheck - Fehler: In der Artikeldatenbank wurden keine Artikel erfasst...");
    return;
  }
  DrawEntryScreen();
  const int16_t limit = ReadStockLimit();

  std::vector<uint8_t> articleBytes;
  articles.ReadBlock(0, articles.Count(), articleBytes);
  articles.Close();
  std::vector<ArticleBytes> listed;
  for (size_t at = 0; at + ArticleRecord::kSize <= articleBytes.size(); at += ArticleRecord::kSize) {
    const ArticleBytes a{articleBytes.data() + at};
    if (a.Stock() <= limit && !a.Ordered()) listed.push_back(a);
  }
  // One entry per distinct name; articles of the same name share their sale.
  TextIndex wanted;
  for (const ArticleBytes& a : listed)
    if (wanted.Find(a.Name()) == TextIndex::kMissing) wanted.Insert(a.Name());
  std::vector<Sale> latest(wanted.Size());
  FindLatestSales(cash, wanted, latest);
  cash.Close();

  std::vector<std::string> lines{"LIEFERCheck  *   Produkte, deren Menge geringer als " +
                                 std::to_string(limit + 1) + " Stk. ist..."};
  lines.reserve(listed.size() + 2);
  for (const ArticleBytes& a : listed) {
    std::string line = Cut(std::string(a.Name()) + "," + std::to_string(a.Stock()) + " Stk.,");
    const Sale& sale = latest[static_cast<size_t>(wanted.Find(a.Name()))];
    if (sale.found) {
      line = Cut(line + "LK:" + sale.date + "/");
      line = Cut(line + std::to_string(sale.quantity) + " Stk.");
    }
    lines.push_back(std::move(line));
  }
  if (listed.empty()) lines.push_back("Es wurden keine Produkte mit diesem Suchkriterium gefunden.  <ESC>");
  StartReport();
  AddReportLines(lines);
  EndReport();
}

}  // namespace verkado
