// The journal "VERKAUF.JNL" of the sale in progress: every stock change of
// the sale and, at checkout, everything booking it will write, each on disk
// before the change it describes. The next start reads it after a crash and
// either gives the stock back or completes the booked sale (pos/recovery.cpp).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "common/cashbook.h"
#include "common/records.h"
#include "common/users.h"
#include "journal/journal_file.h"
#include "platform/files.h"
#include "pos/booking_files.h"

namespace verkado {

inline constexpr const char* kSaleJournal = "VERKAUF.JNL";
// A journal that could not be trusted whole is kept under this name (then
// "VERKAUF.D01" ... "VERKAUF.D99") for inspection.
inline constexpr const char* kDamagedJournal = "VERKAUF.DEF";

// One stock change: the article (found again by number and name, since a
// promotion moves it) and its stock before and after.
struct StockChange {
  std::string number, name;
  int before = 0, after = 0;
};

// What the receipt of a booked sale needs to be printed again.
struct ReceiptCopy {
  std::string receiptNumber;
  double saleTotal = 0, discountAmount = 0, discountPercent = 0, amountPaid = 0, change = 0;
  bool exactPayment = false, staffPurchase = false;
  std::string salutation, line2, line3, line4, customerNumberText;
  std::vector<BasketRecord> lines;
  // The rest of what the receipt prints, so that a reprint after a crash (on
  // a later day, with nobody logged in) is the receipt the sale printed.
  int32_t customerNumber = 0;
  std::string sellerNumber, date;
  std::string advertising[3];
};

// Everything booking one sale writes, decided before the first write.
struct SalePlan {
  BookingPlan bookings;                     // "CBASE2.SDB"
  std::vector<BookingFileAppend> bookingFiles;
  int64_t customerIndex = -1;               // "kunden.sdb"
  std::vector<RecordChange> customer;
  std::vector<RecordChange> turnover;       // "USERX1.SDB"
  ReceiptCopy receipt;
  journal::PlannedEntry fiscal;             // "FISKAL.JNL"
};

// What ApplyPlan found missing and wrote.
struct Completion {
  bool journal = false;
  int bookings = 0;
  int bookingFiles = 0;
  bool customer = false;
  bool turnover = false;
  bool Any() const { return journal || bookings > 0 || bookingFiles > 0 || customer || turnover; }
};

// From now on every stock change made in mode "Kasse" is journaled before it
// is written (through the article master's write watcher).
void StartStockJournal();
void StopStockJournal();
// The stock changes of the sale so far; UndoStockChangesSince puts back the
// stock changed after such a mark (a line that could not be stored).
size_t StockChangeMark();
void UndoStockChangesSince(size_t mark);
// The sale is over (booked, or its stock given back): the journal goes.
void EndSaleJournal();

// The plan on disk, ended by its end mark, before the first booking.
void JournalPlan(const SalePlan& plan);
// Writes what of the plan is not written yet: the journal entry, the
// bookings, the booking files, the customer's and the user's figures. Each part is written exactly
// once however often this runs.
Completion ApplyPlan(dos::RecordFile& cashBook, const SalePlan& plan);
// The same after the bookings and the journal entry, written and flushed by
// this process: the booking files, the customer's and the user's figures.
Completion ApplyFollowUps(const SalePlan& plan);
// The receipt was printed, or printing was refused: the sale is over and
// the journal goes, its deletion flushed (a journal that cannot be deleted
// gets the printed mark instead), so no later start offers the receipt again.
void JournalPrinted();

// What the journal of an interrupted sale says, read at start. Only whole
// entries whose seal checks are believed; a torn last line is passed over
// (its change never happened), any other unreadable line counts as damage.
struct JournalContents {
  bool exists = false;        // something is there under the journal's name
  int entries = 0;            // whole, checked entries read
  int damaged = 0;            // lines that are neither whole entries nor a torn end
  bool damageMayHidePlan = false;  // damage after the last plan could have held one
  std::vector<StockChange> stock;
  bool planSeen = false;      // the last plan's bookings entry was read
  bool planComplete = false;  // the last plan carries its end mark
  SalePlan plan;              // the last plan, as far as its entries were whole
  bool printed = false;
};
JournalContents ReadSaleJournal();
// Whether the plan's journal entry (or a beginning of it) is in the fiscal
// journal, or its first booking in the cash book: the sale is booked. A plan
// whose bookings entry was lost is judged by its receipt number.
bool PlanBooked(dos::RecordFile& cashBook, const SalePlan& plan);
// Moves a journal that could not be trusted to the first free name of
// kDamagedJournal and its numbered kin and ends the sale's journaling; the
// name given, or "" when it could not be moved (logged).
std::string SetJournalAside();
// Gives back, newest first, the stock the changes took; each change is
// undone only while the article still shows its result, so running this
// again after a crash never gives anything twice. Units given back per name.
std::vector<std::pair<std::string, int>> UndoStockChanges(const std::vector<StockChange>& changes);

}  // namespace verkado
