// Checkout of a sale cycle: whole-sale discount, payment, drawer, booking
// into the cash book and the booking files, statistics, printing; or the
// order marked and printed; then the change stays visible for a while.
#include <algorithm>
#include <set>
#include <string>

#include "common/articles.h"
#include "common/basket.h"
#include "common/cashbook.h"
#include "common/customers.h"
#include "common/log.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/users.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/sound.h"
#include "pos/main_screen.h"
#include "pos/sale.h"
#include "pos/session.h"

namespace verkado {
namespace {

void TakeDiscountAndPayment() {
  SessionState& st = session();
  const double total = st.saleTotal;
  const int customerDiscount = st.partner.customerDiscount;
  if (customerDiscount != 0) {
    st.amountDue = total - total / 100 * customerDiscount;
  } else {
    st.amountDue = RunDiscountLoop(total);
    ClearDialogArea();
  }
  st.discountAmount = total - st.amountDue;
  st.discountPercent = st.discountAmount > 0 ? st.discountAmount / (total / 100) : 0;
  st.saleTotal = st.amountDue;
  ShowAmountLarge(st.saleTotal);
  PaymentDialog();
  OpenCashDrawer();
}

void BookSale() {
  SessionState& st = session();
  BasketFile().Close();
  st.receiptNumber = MakeReceiptNumber();
  BookBasket(st.currentUserName, st.receiptNumber);
  if (!BasketFile().Open("Warenkrb.tmp", BasketRecord::kSize)) LogFileError(FileErrorOpen);
}

bool AskPrint() {
  platform::GotoXY(30, 15);
  platform::TextBackground(platform::Red);
  platform::TextColor(platform::Yellow);
  platform::Write("BELEG AUSDRUCKEN? (J/N)");
  unsigned char k = 0;
  do {
    k = platform::ReadKey();
    KeyClick();
  } while (k != 'J' && k != 'j' && k != 'N' && k != 'n');
  platform::GotoXY(30, 15);
  platform::Write(std::string(23, ' '));
  if (k == 'J' || k == 'j') return true;
  LogEvent("199", "Druck verneint.", "");
  return false;
}

void FinishSale() {
  SessionState& st = session();
  const Settings& s = settings();
  BookSale();
  if (s.abschluss) WriteBookingFiles();
  st.redraw = true;
  if (!st.partner.line2.empty() && st.partner.customerIndex >= 0) RecordPurchase(st.partner.customerIndex, st.saleTotal);
  if (!st.staffPurchase) AddSaleToTurnover(st.saleTotal, st.currentUserNumber);
  if (s.druckfunktion || AskPrint()) {
    if (st.staffPurchase)
      PrintList();
    else
      PrintReceipt();
  }
  DrawFunctionKeyLine();
}

// Every article whose name is on the order is marked as ordered from the
// order's supplier; one pass over the master serves the whole basket.
void MarkOrderedArticles() {
  std::set<std::string> names;
  for (const BasketRecord& line : SaleLines()) names.insert(line.name);
  const std::string& supplier = session().partner.supplierId;
  const uint64_t before = CurrentArticleGeneration();
  dos::RecordFile& file = ArticleFile();
  const int64_t count = file.Count();
  constexpr int64_t kBlock = 4096;
  std::vector<uint8_t> block;
  for (int64_t first = 0; first < count; first += kBlock) {
    const int64_t n = std::min(kBlock, count - first);
    file.ReadBlock(first, n, block);
    for (int64_t k = 0; k < n; ++k) {
      const Bytes bytes(block.data() + k * ArticleRecord::kSize, ArticleRecord::kSize);
      ArticleRecord article = Decode<ArticleRecord>(bytes);
      if (!names.contains(article.name)) continue;
      article.ordered = true;
      article.supplierId = supplier;
      WriteArticle(first + k, article);
    }
  }
  NoteArticleWritten(before);
}

void WaitWithChangeShown() {
  int target = platform::Now().second + settings().wechselgeld;
  if (target > 59) target -= 60;
  while (platform::Now().second != target && !platform::KeyPressed()) platform::Delay(10);
}

}  // namespace

void Checkout() {
  SessionState& st = session();
  ShowAmountLarge(st.saleTotal);
  if (st.mode == ModeSale) {
    if (!st.staffPurchase) TakeDiscountAndPayment();
    FinishSale();
  } else if (st.mode == ModeOrder) {
    MarkOrderedArticles();
    PrintList();
  }
  st.partner = Partner{};
  WaitWithChangeShown();
}

}  // namespace verkado
