// The fiscal journal on disk: appending entries (each flushed before the call
// returns), the planned entry of a sale that a crash may leave half written,
// and the check of the journal's end at the start of a program.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "journal/entry.h"

namespace verkado::journal {

using Data = std::vector<std::pair<std::string, std::string>>;

// An entry of `kind` for the clock now, this till and `user`.
EntryInput NewEntry(std::string_view kind, std::string_view user, Data data);
// The till's id: "kassenid=" of verkado.ini, else the machine's name.
std::string TillId();

// The whole journal file ("" when there is none).
std::string ReadJournalBytes();
// The same, nullopt when it is there but cannot be read.
std::optional<std::string> ReadJournalFile();
// The journal from byte `offset` to its end; nullopt when it is missing,
// shorter than that or cannot be read.
std::optional<std::string> ReadJournalFrom(int64_t offset);

// The end of the journal as found on disk.
struct JournalEnd {
  bool exists = false;
  int64_t size = 0;
  TailState tail;
};
// nullopt: the file is there but cannot be read.
std::optional<JournalEnd> ReadJournalEnd();

// Appends one entry after the last readable one and flushes it (the first
// entry creates the file and flushes the directory). false: nothing could be
// written; true: the entry is on disk.
bool AppendEntry(const EntryInput& in);

// The journal can be appended to (it is created when missing).
bool JournalWritable();

// An entry made before its write, so that it is written exactly once: at
// `sizeBefore` of the file, the bytes of `line`.
struct PlannedEntry {
  int64_t sizeBefore = -1;  // -1: none planned
  std::string line;
};
// nullopt: the journal cannot be read.
std::optional<PlannedEntry> PlanEntry(const EntryInput& in);

enum class PlannedState {
  Missing,  // the file ends where the entry begins
  Partial,  // a beginning of it is there
  Whole,    // all of it is there
  Foreign,  // other bytes are where it belongs
};
PlannedState StateOf(const PlannedEntry& p);
// Writes what of the entry is not there yet and flushes it; a dos::IoError
// of the write goes to the caller. true: something was written now.
bool WritePlannedRest(const PlannedEntry& p);

// The check at a program's start: a journal whose end is not a whole entry
// (a cut write, or damage) gets a SEGMENT entry that chains onto the last
// good entry; nothing is cut off. `damaged` says whether that happened.
struct StartCheck {
  bool readable = true;
  bool damaged = false;
  int64_t breakOffset = 0;  // where the unreadable end begins
  int64_t lastSeq = 0;      // of the last good entry
  bool segmentWritten = false;
};
StartCheck CheckJournalEnd(std::string_view user);

}  // namespace verkado::journal
