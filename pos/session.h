// The global state of the till program: who is logged in, in which mode,
// the sale that is being entered and the partner it belongs to.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/records.h"

namespace verkado {

enum Mode : int { ModeSale = 1, ModeOrder = 2, ModeGoodsReceipt = 3, ModePriceEditor = 4 };

struct Partner {
  std::string salutation;                      // address line 1
  std::string line2, line3, line4;             // name, street, postcode and city
  int32_t customerNumber = 0;
  std::string customerNumberText;
  int customerIndex = -1;                      // record position in "kunden.sdb", -1 none
  int customerDiscount = 0;                    // percent
  std::string supplierId;                      // supplier of an order
  std::string shopCustomerNumber;              // the shop's customer number at that supplier
  bool assigned = false;
};

// Stock one stored line of the sale cycle took from its article, so that a
// basket given up returns it to that very article and never more.
struct StockTaken {
  std::string articleNumber;
  std::string name;  // with quantity, finds the basket line it belongs to
  int quantity = 0;
  int taken = 0;
};

struct SessionState {
  int mode = ModeSale;
  std::string currentUserName = "Kein Benutzer";
  std::string currentUserNumber;
  int64_t currentUserIndex = -1;  // record of the logged-in user in "usrdat.SDB", -1 none
  std::string currentLoginTime;
  bool userActive = false;
  bool goodsReceiptActive = false;
  bool loginFailed = false;
  bool escapePressed = false;
  bool endRequested = false;    // the main loop ends
  bool finishInput = false;     // the input cycle ends (F5)
  bool redraw = false;
  bool setupRequested = false;
  bool debug = false;           // "/d"
  bool timeBar = false;         // "/time"
  int timeFrom = 14, timeTo = 19;
  bool screenSaverEnabled = true;  // off with bildschirmschoner 0 or without the graphics driver
  bool figuresShown = false;       // the F6 figures are on the screen

  std::string entry;                 // text of the entry line
  ArticleRecord currentArticle;      // the article found last
  int currentArticleIndex = -1;
  std::string foundNumber;           // number of the article found last; empty: none
  BasketRecord pendingLine;          // the line being built
  bool priceEditing = false;

  double saleTotal = 0;              // before the whole-sale discount
  double discountPercent = 0;
  double amountDue = 0;
  double amountPaid = 0;
  double change = 0;
  double discountAmount = 0;         // total before discount - amount due
  bool exactPayment = false;         // the first payment entry was 0
  double discountResult = 0;         // left by the discount dialogue
  bool discountRetry = false;        // the cashier asked for a correction
  std::string receiptNumber;
  std::string documentDate;          // a reprinted document's own date; empty: today
  bool basketNotEmpty = false;
  bool staffPurchase = false;
  int basketScroll = 0;
  std::vector<StockTaken> stockTaken;  // this sale cycle's lines, oldest first

  Partner partner;
  std::string advertising[3];
};

SessionState& session();

}  // namespace verkado
