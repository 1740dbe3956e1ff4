// The article handlers of the working modes other than selling: the price
// editor, goods receipt and order lines.
#include <algorithm>
#include <optional>
#include <string>

#include "common/articles.h"
#include "common/basket.h"
#include "common/log.h"
#include "common/records.h"
#include "common/screen.h"
#include "common/settings.h"
#include "platform/console.h"
#include "pos/article_search.h"
#include "pos/fiscal_entries.h"
#include "pos/mode_articles.h"
#include "pos/session.h"

namespace verkado {
namespace {

using namespace platform;

constexpr int kMaxStock = 32767;  // the stock field is a 16-bit integer

void At(int x, int y, int fg, int bg, std::string_view text) {
  TextBackground(bg);
  TextColor(fg);
  WriteAt(x, y, text);
}

// Reads at column 69 of row 8, right after the "Anzahl:" label that HandleModeArticle writes from
// column 61.
int ReadModeQuantity() {
  TextBackground(settings().colourWork);
  TextColor(LightRed);
  return EditNumber(69, 8);
}

void EditPrice() {
  const Settings& s = settings();
  const SessionState& st = session();
  At(58, 7, White, Magenta, "Neuer Preis:     ");
  At(58, 8, s.colourInput, s.colourWork, "=>Preis:        " + s.currencyText);
  // The article is read fresh from the file by its index, so all its other fields are written back
  // as they are stored.
  ArticleRecord article = ReadArticle(st.currentArticleIndex);
  // Escape keeps the price: a slip must not turn the article into an open-price one.
  const AmountEntry price = EditAmountEntry(67, 8);
  if (price.kind == AmountEntry::Escape) return;
  const double oldPrice = article.price;
  article.price = price.value;
  // The generation is taken before the write and handed to NoteArticleWritten after it.
  const uint64_t before = CurrentArticleGeneration();
  WriteArticle(st.currentArticleIndex, article);
  NoteArticleWritten(before);
  LogEvent("400", "Preiseditor", article.number);
  JournalPriceChange(article, oldPrice);
}

void ReceiveGoods() {
  const SessionState& st = session();
  At(32, 7, LightGray, Magenta,
     "Bestand " + std::to_string(st.currentArticle.stock) + " Stk.  /    Wareneingang:");
  const int quantity = ReadModeQuantity();
  // A quantity of zero or less changes nothing and logs nothing.
  if (quantity <= 0) return;
  ArticleRecord article = ReadArticle(st.currentArticleIndex);
  // Held at the field's limit rather than wrapping round to a negative stock.
  article.stock = static_cast<int16_t>(std::min(article.stock + quantity, kMaxStock));
  // Receiving goods clears the ordered flag.
  article.ordered = false;
  const uint64_t before = CurrentArticleGeneration();
  WriteArticle(st.currentArticleIndex, article);
  NoteArticleWritten(before);
  At(32, 7, LightGray, Magenta,
     "neuer Bestand:" + std::to_string(article.stock) + " St\x81" "ck               ");
  LogEvent("200", "Wareneingang Art.Nr.:" + article.number, std::to_string(article.stock));
  JournalGoodsReceipt(article, quantity);
}

void AddOrderLine() {
  SessionState& st = session();
  At(32, 7, Black, Magenta,
     "Noch " + std::to_string(st.currentArticle.stock) + "St\x81" "ck - Wieviele Bestellen?");
  const int quantity = ReadModeQuantity();
  if (quantity <= 0) return;
  BasketRecord& line = st.pendingLine;
  line.quantity = static_cast<int16_t>(quantity);
  // For example, 3 pieces at a unit price of 2.50 give a line total of 7.50.
  line.lineTotal = quantity * line.unitPrice;
  ShowAmountLarge(line.lineTotal);
  // The basket counts as not empty only when the line was actually inserted.
  if (InsertBasketLine(line)) st.basketNotEmpty = true;
  GotoXY(1, 7);
  TextBackground(Magenta);
  // Removes the order prompt from row 7.
  ClrEol();
  LogEvent("211", "Bestellung Art.Nr.:" + st.currentArticle.number, std::to_string(quantity));
}

}  // namespace

void HandleModeArticle() {
  const Settings& s = settings();
  const SessionState& st = session();
  At(61, 8, s.colourInput, s.colourWork, "Anzahl:     Stk.");
  // Price editing wins over goods receipt, and goods receipt wins over order mode. Sale mode does
  // nothing here.
  if (st.priceEditing)
    EditPrice();
  else if (st.goodsReceiptActive)
    ReceiveGoods();
  else if (st.mode == ModeOrder)
    AddOrderLine();
}

}  // namespace verkado
