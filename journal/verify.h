// The fiscal journal held against the cash book: the chain, and every booking
// of "CBASE2.SDB" against the sale entries and receipt cancellations.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "journal/entry.h"

namespace verkado::journal {

enum class FindingKind {
  Chain,                  // a problem of the chain itself (see `problem`)
  NotInJournal,           // a booking of the cash book no entry names
  Differs,                // a booking that is not what its entry says
  CancelledWithoutEntry,  // a booking marked cancelled with no BELEGSTORNO entry
  CancellationNotMarked,  // a BELEGSTORNO entry whose booking the cash book does not show cancelled
  EntryWithoutBooking,    // an entry's booking the cash book does not hold
};

struct Finding {
  FindingKind kind = FindingKind::Chain;
  ProblemKind problem = ProblemKind::Damaged;  // for Chain
  int64_t line = 0;     // journal line (Chain, Differs, EntryWithoutBooking)
  int64_t offset = 0;   // journal byte offset
  int64_t seq = 0;      // entry seq
  int64_t missing = 0;  // Chain/Gap
  int64_t record = -1;  // cash-book record (0-based)
  std::string booking;  // booking number
  std::string field;    // Differs: which field
};

struct Verification {
  ScanResult scan;
  int64_t bookings = 0;         // in the journal's sale entries
  int64_t cancellations = 0;    // BELEGSTORNO entries
  std::vector<Finding> findings;
  bool Agrees() const { return findings.empty(); }
};

// Reads the journal once and the cash book once; pure over both.
Verification VerifyJournal(std::string_view journalBytes, std::span<const CashBookRecord> cashBook);
// The same, and each readable entry also to `alsoEach`.
Verification VerifyJournal(std::string_view journalBytes, std::span<const CashBookRecord> cashBook,
                           const std::function<void(const EntryView&)>& alsoEach);

// Gives every record of the cash book, in file order, to `each`.
using CashBookWalk = std::function<void(const std::function<void(const CashBookRecord&)>& each)>;
// The same over a cash book of `count` records that `walk` reads, so that a
// large one is never held in memory whole.
Verification VerifyJournal(std::string_view journalBytes, int64_t count, const CashBookWalk& walk,
                           const std::function<void(const EntryView&)>& alsoEach);

}  // namespace verkado::journal
