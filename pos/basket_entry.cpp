// Selling one article: availability, quantity, open price, line discount,
// stock and promotion, the line put at the front of the basket, and the
// stock given back when lines leave it unsold.
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/articles.h"
#include "common/basket.h"
#include "common/log.h"
#include "common/records.h"
#include "common/screen.h"
#include "common/settings.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "pos/article_search.h"
#include "pos/basket_entry.h"
#include "pos/discount.h"
#include "pos/sale_journal.h"
#include "pos/session.h"

namespace verkado {
namespace {

void At(int x, int y, int fg, int bg, std::string_view text) {
  platform::GotoXY(x, y);
  platform::TextBackground(bg);
  platform::TextColor(fg);
  platform::Write(text);
}

void ClearMessageRow() {
  platform::GotoXY(1, 7);
  platform::TextBackground(platform::Magenta);
  platform::ClrEol();
}

void ShowStockLimit(int stock, int colour) {
  At(61, 7, colour, platform::Magenta, "Maximal " + std::to_string(stock) + "!");
}

int ReadQuantity(int stock, double price) {
  const Settings& s = settings();
  if (s.barcodeautoeinzel) return 1;
  const bool limited = price > 0 && s.warenwirtschaft;
  int q = EditNumber(69, 8);
  while (limited && q > stock) {
    ShowStockLimit(stock, platform::White);
    q = EditNumber(69, 8);
  }
  return q;
}

// The price of an article sold without one; nothing after Escape.
std::optional<double> ReadOpenPrice() {
  const Settings& s = settings();
  At(58, 7, platform::White, platform::Magenta, "Preis pro St\x81" "ck: ");
  At(58, 8, s.colourInput, s.colourWork, "=>Preis:        " + s.currencyText);
  const AmountEntry price = EditAmountEntry(67, 8);
  if (price.kind == AmountEntry::Escape) return std::nullopt;
  return price.value;
}

// Line discount, stock and promotion of a line that is not a refund; notes
// what the stock was lowered by for a give-back.
void SettleLine(BasketRecord& line, int quantity) {
  const Settings& s = settings();
  const SessionState& st = session();
  const double discounted = RunDiscountLoop(line.lineTotal);
  if (discounted != line.lineTotal) {
    line.lineTotal = discounted;
    line.unitPrice = line.lineTotal / quantity;
    ShowAmountLarge(line.lineTotal);
  }
  const int index = st.currentArticleIndex;
  const uint64_t before = CurrentArticleGeneration();
  ArticleRecord article = ReadArticle(index);
  int taken = 0;
  if (s.warenwirtschaft) {
    const int left = article.stock - quantity;
    const int16_t had = article.stock;
    article.stock = static_cast<int16_t>(left < 0 ? 0 : left);
    taken = std::max(had - article.stock, 0);
  }
  WriteArticle(index, article);
  session().stockTaken.push_back({article.number, line.name, quantity, taken});
  NoteArticleWritten(before);
  if (s.optimierung) {
    const uint64_t written = ArticleGeneration();
    PromoteArticle(index);
    NoteArticlePromoted(index, written);
  }
}

// Whether the line's amounts fit the 6-byte real of the basket file.
bool Storable(const BasketRecord& line) {
  try {
    (void)Encode(line);
    return true;
  } catch (const std::range_error&) {
    return false;
  }
}

// A line that cannot be stored must not keep its stock either.
void LineNotStored(size_t mark, const std::string& why) {
  UndoStockChangesSince(mark);
  LogErrorText("FEHLER: Artikel nicht in den Warenkorb aufgenommen (" + why + ")");
  ClearMessageRow();
  const std::string text = "FEHLER: Artikel nicht aufgenommen, Bestand unver\x84ndert! (" + why + ")";
  At(1, 7, platform::White, platform::Magenta, text.substr(0, 76));
  AttentionTone();
}

// Stock, promotion and the basket line; a write that fails (a full disk, a
// basket that cannot be rewritten) leaves the stock as it was and says so.
bool StoreLine(BasketRecord& line, int quantity, double price) {
  const size_t mark = StockChangeMark();
  // A line that could not be stored anyway takes no stock at all.
  if (!BasketFile().IsOpen() && !StartBasket()) {
    LineNotStored(mark, "WARENKRB.TMP");
    return false;
  }
  if (!Storable(line)) {
    LineNotStored(mark, "Betrag zu gro\xe1");
    return false;
  }
  try {
    if (price >= 0) SettleLine(line, quantity);
    if (!InsertBasketLine(line)) {
      LineNotStored(mark, "KORB.TMP");
      return false;
    }
  } catch (const dos::IoError& e) {
    LineNotStored(mark, "Fehler " + std::to_string(e.code));
    return false;
  } catch (const std::range_error&) {
    LineNotStored(mark, "Betrag zu gro\xe1");
    return false;
  }
  return true;
}

// The article sold under `number` gets `quantity` pieces back.
void AddStock(std::string_view number, int quantity) {
  for (int64_t i = 0, n = ArticleCount(); i < n; ++i) {
    ArticleRecord article = ReadArticle(i);
    if (article.number != number) continue;
    article.stock = static_cast<int16_t>(std::min(article.stock + quantity, 32767));
    WriteArticle(i, article);
    return;
  }
}

}  // namespace

void AddArticleToBasket() {
  const Settings& s = settings();
  SessionState& st = session();
  At(61, 8, s.colourInput, s.colourWork, "Anzahl:     Stk.");
  const int stock = st.currentArticle.stock;
  double price = st.pendingLine.unitPrice;
  if (!(stock > 0 || price < 0)) {
    At(53, 7, platform::LightGray, platform::Magenta, "Artikel nicht verf\x81gbar!");
    return;
  }
  if (price > 0 && s.warenwirtschaft) ShowStockLimit(stock, platform::Black);
  const int quantity = ReadQuantity(stock, price);
  if (price == 0) {
    const std::optional<double> entered = ReadOpenPrice();
    if (!entered) return;  // Escape leaves the dialogue: nothing is stored
    price = *entered;
    st.pendingLine.unitPrice = price;
  }
  if (quantity <= 0) return;
  BasketRecord& line = st.pendingLine;
  line.quantity = static_cast<int16_t>(quantity);
  line.lineTotal = quantity * price;
  if (!StoreLine(line, quantity, price)) return;
  st.basketNotEmpty = true;
  ClearMessageRow();
}

void GiveBackLineStock(const BasketRecord& line) {
  std::vector<StockTaken>& taken = session().stockTaken;
  const auto match = std::find_if(taken.rbegin(), taken.rend(), [&](const StockTaken& t) {
    return t.name == line.name && t.quantity == line.quantity;
  });
  if (match == taken.rend()) return;
  if (match->taken > 0) AddStock(match->articleNumber, match->taken);
  taken.erase(std::next(match).base());
}

void GiveBackBasketStock() {
  if (BasketFile().IsOpen()) {
    for (const BasketRecord& line : ReadBasket()) GiveBackLineStock(line);
  }
  session().stockTaken.clear();
}

}  // namespace verkado
