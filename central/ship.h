// Shipping a shop's fiscal journal to the central database: registering the
// till, asking for the last entry the centre holds, and sending what follows
// in batches, each taken in one transaction.
#pragma once
#include <libpq-fe.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "journal/entry.h"

namespace verkado::central {

struct TillIdentity {
  std::string id;           // the till id of the journal's key
  std::string fingerprint;  // machine and shop directory
  std::string branch;       // "" leaves the branch as the centre has it
};
// This shop directory's till: kassenid= of verkado.ini (else the machine's
// name), and the machine's name with the directory's full path.
TillIdentity ThisTill(std::string_view branch);

// One entry as the centre's batch function takes it: the line and, for the
// kinds the owner queries, the rows derived from it (JSON).
std::string EntryJson(const journal::EntryView& e, std::string_view line);

enum class ShipStatus {
  Confirmed,   // the centre holds every entry up to the journal's end
  Refused,     // the centre refused (message says what and why)
  NoServer,    // connection lost or a statement failed; try again later
  Unreadable,  // the journal file cannot be read
};
// The last entry the centre confirmed and where it stands in the journal: a
// later round reads and scans the journal from there instead of from its start.
struct ResumePoint {
  int64_t offset = -1;  // -1: none
  int64_t seq = 0;
  std::string hash;
};
struct ShipResult {
  ShipStatus status = ShipStatus::NoServer;
  int64_t journalLast = 0;  // last readable entry of the journal
  int64_t confirmed = 0;    // the centre's last entry of this till
  int64_t taken = 0;        // entries taken in this run
  std::string message;
  ResumePoint resume;       // of the centre's last entry, when the scan saw it
  bool resumed = false;     // the journal was read from the resume point given
};

inline constexpr size_t kDefaultBatch = 500;
// Reads the journal bytes given (only up to the last whole line) and ships
// what the centre does not hold yet.
ShipResult ShipJournal(PGconn* conn, const TillIdentity& till, std::string_view journalBytes,
                       size_t batch = kDefaultBatch);
// The same for FISKAL.JNL of the current directory, read from `from` when the
// entry is still there, byte for byte, and the centre holds it; else the
// whole journal is read (a replaced journal is then refused as ever).
ShipResult ShipJournalFile(PGconn* conn, const TillIdentity& till, const ResumePoint& from,
                           size_t batch = kDefaultBatch);

// The resume point of the state file ("resume=OFFSET;SEQ;HASH"), when it was
// written for `tillId`; and its line.
ResumePoint ReadStateResume(std::string_view tillId);
std::string ResumeLine(const ResumePoint& p);

}  // namespace verkado::central
