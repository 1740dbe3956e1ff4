// The sale as the main loop sees it: article entry, basket, checkout, and
// the dialogues and documents behind them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"

namespace verkado {

void SearchArticle(const std::string& text);  // live search after every key of the entry line
void AcceptArticle();                         // Enter on the entry line
void ShowBasket();                            // rows 10-21 of the work window, and the large total
void ClearDialogArea();                       // columns 1-20 of rows 1-5
// Writes text at column 1 of dialogue row y (1-5) in the given colours.
void WriteDialogRow(int y, int fg, int bg, std::string_view text);
// After F5 and the partner question. false: the sale could not be booked;
// nothing was paid, printed or counted and the basket stays.
bool Checkout();

// Article entry and the basket.
void AddArticleToBasket();          // the handler of mode "Kasse"
// Puts the stock that the lines of the open basket took back into the article
// each was sold from, never more than the sale took; the cycle's record of
// taken stock is emptied.
void GiveBackBasketStock();
// The same for one line leaving the basket (a cancelled line).
void GiveBackLineStock(const BasketRecord& line);
// One round of the discount dialogue: the price to charge, or a correction asked for.
struct DiscountAnswer {
  double price = 0;
  bool retry = false;
};
DiscountAnswer DiscountDialog(double amount);
double RunDiscountLoop(double amount);  // repeats the dialogue while a correction is asked for

// Checkout steps.
void PaymentDialog();
void OpenCashDrawer();
void WriteBookingFiles();

// Documents.
bool PrintHeader();
// True when the receipt was printed whole; the session is left as it was.
bool PrintReceipt();
void PrintList();

// The article handler of the modes other than "Kasse", and the customer search.
void HandleModeArticle();
void SearchCustomer(const std::string& text);  // "#KD" entries, text after "#KD"
// Tests may put another search in place of the customer screens' one.
using CustomerSearchHook = void (*)(const std::string& number);
void SetCustomerSearch(CustomerSearchHook hook);


// The live search's index over the article master; it follows the master's
// generation (common/articles) and the file's stamp. The sale's own writes tell it what
// they changed so that it need not be read again: take the generation with
// CurrentArticleGeneration() just before the write, then report it.
uint64_t CurrentArticleGeneration();  // brings the copy up to date first
void NoteArticleWritten(uint64_t before);  // in-place writes that keep number and name
void NoteArticlePromoted(int index, uint64_t before);  // after PromoteArticle(index)
long SearchArticleIndex(std::string_view key, bool byNumber);  // first match or -1
void PrepareArticleSearch();  // builds the index now (at start), not at the first key

}  // namespace verkado
