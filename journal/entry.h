// The fiscal journal "FISKAL.JNL": one text line per business event, chained by
// SHA-256. This header is the format's one description; the reader here is a
// pure function over the file's bytes, so other programs can use it alone.
//
// One entry is one line ended by LF:
//
// | # | field  | content                                                           |
// |---|--------|-------------------------------------------------------------------|
// | 1 | seq    | decimal; 1 for the first entry, each next entry one more          |
// | 2 | time   | local time of the till, `YYYY-MM-DDThh:mm:ss`                      |
// | 3 | till   | the till's id (`kassenid=` of verkado.ini), escaped               |
// | 4 | user   | the user's name as the cash book signs it, escaped                |
// | 5 | kind   | what happened: one word of the table below                       |
// | 6 | data   | `key=value` items parted by one blank; values escaped; a list is  |
// |   |        | one value whose parts are escaped and joined by `/`               |
// | 7 | hash   | 64 lower-case hex digits: SHA-256 over the previous entry's hash  |
// |   |        | (32 bytes; 32 zero bytes before the first entry) followed by the  |
// |   |        | line's bytes before its last `;`                                  |
//
// Fields are parted by `;`. "Escaped": every byte outside `A-Z a-z 0-9 - . _ : , + *`
// is written `%XX` (upper-case hex); texts are UTF-8. A line that cannot be
// parsed is damaged; after a damaged tail the till goes on with a SEGMENT
// entry, whose hash chains onto the last good entry, so the break stays
// visible and the chain stays checkable.
//
// | kind           | data keys                                                          |
// |----------------|--------------------------------------------------------------------|
// | START, ENDE    | programm (the program), version                                    |
// | SEGMENT        | nach (seq of the last good entry), bruch (byte offset of the break)|
// | VERKAUF        | bon, waehrung (DM/EUR), summe (before discount), rabatt, zahlbetrag|
// |                | bezahlt, rueckgeld, datum, zeit, then per booking `b=` NR/ARTNR/   |
// |                | TEXT/MENGE/EINZELPREIS/BETRAG/MWST                                 |
// | PERSONALKAUF   | as VERKAUF (a staff purchase)                                      |
// | BESTELLUNG     | lieferant, then per line `z=` ARTNR/TEXT/MENGE/EINZELPREIS         |
// | ZEILENSTORNO   | artnr, text, menge, betrag (a line taken out of the open sale)     |
// | BELEGSTORNO    | bon (the cancelled receipt), then per booking `b=` NR/BETRAG       |
// |                | (the amount before the cancellation)                              |
// | TAGESABSCHLUSS | datum, anzahl (bookings), summe                                     |
// | PREIS          | artnr, text, alt, neu                                              |
// | WARENEINGANG   | artnr, text, menge, bestand                                        |
// | IMPORT         | datei, saetze                                                      |
// | BUCHWAND       | saetze                                                             |
//
// Amounts are written as the shortest decimal that reads back to the same
// double, with a `.`; booking numbers, dates and times as the cash book has
// them.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verkado::journal {

inline constexpr std::string_view kJournalFile = "FISKAL.JNL";

using Hash = std::array<uint8_t, 32>;

// What a new entry says; seq, prev hash and the line are made from it.
struct EntryInput {
  std::string time;  // YYYY-MM-DDThh:mm:ss
  std::string till;
  std::string user;
  std::string kind;
  std::vector<std::pair<std::string, std::string>> data;  // unescaped values
};

// The end of the chain: the entry a new one follows.
struct ChainHead {
  int64_t seq = 0;  // 0: no entry yet
  Hash hash{};
};

std::string Escape(std::string_view text);
std::string Unescape(std::string_view text);
// The same into `out`, which keeps its room: no allocation per value.
void UnescapeTo(std::string_view text, std::string& out);
// A list value: each part escaped, joined by '/'.
std::string JoinParts(const std::vector<std::string>& parts);
std::vector<std::string> SplitParts(std::string_view value);
// The first parts of a list value, escaped form, into `parts`; false when
// the value has fewer than `parts.size()`.
bool RawParts(std::string_view value, std::span<std::string_view> parts);
std::string AmountText(double v);  // shortest round-trip decimal
// Numbers of the entries, read without the locale (setup runs with the
// user's): the number the text begins with, 0 when it begins with none.
double NumberOf(std::string_view text);
int IntegerOf(std::string_view text);
std::string HexOf(const Hash& h);

// The complete line (with its LF) of the entry that follows `head`.
std::string MakeEntryLine(const ChainHead& head, const EntryInput& in);
// The head after that line.
ChainHead HeadAfter(const ChainHead& head, std::string_view line);

// One entry as read; views into the scanned bytes.
struct EntryView {
  int64_t seq = 0;
  int64_t line = 0;    // 1-based line number in the file
  int64_t offset = 0;  // byte offset of the line
  std::string_view time, till, user, kind, data, hash;
};
// The value of `key` in a data field (escaped form), the first one.
std::string_view RawValue(std::string_view data, std::string_view key);
std::string Value(std::string_view data, std::string_view key);  // unescaped
// Every value of `key` (for lists such as `b=`), escaped form.
std::vector<std::string_view> RawValues(std::string_view data, std::string_view key);
// The same into `out` (cleared first), for a caller that reads many entries.
void RawValuesTo(std::string_view data, std::string_view key, std::vector<std::string_view>& out);

enum class ProblemKind {
  Damaged,   // a line that is not an entry (torn, overwritten, cut)
  Changed,   // the hash does not match the content and its predecessor
  Gap,       // sequence numbers missing before this entry
  Repeated,  // a sequence number at or below its predecessor's
};
struct Problem {
  ProblemKind kind;
  int64_t line = 0;
  int64_t offset = 0;
  int64_t seq = 0;      // the entry's seq (0 for a damaged line)
  int64_t missing = 0;  // Gap: how many numbers are missing
};

struct ScanResult {
  ChainHead head;           // after the last entry that could be read
  int64_t entries = 0;      // readable entries
  int64_t goodEnd = 0;      // byte offset after the last readable entry
  bool damagedTail = false;  // the file ends in something that is not an entry
  std::vector<Problem> problems;
};

// Reads every line once, recomputing the chain; each readable entry goes to
// `onEntry` (may be empty) in file order.
ScanResult ScanJournal(std::string_view bytes, const std::function<void(const EntryView&)>& onEntry = {});

// The head from the end of the file only: `tail` is the file's last bytes,
// `tailOffset` where they start (0: the whole file). The chain is not
// recomputed; a tail without any complete entry when tailOffset > 0 gives
// nullopt-like `complete=false` so the caller reads more.
struct TailState {
  bool complete = true;   // false: read more of the file
  ChainHead head;
  int64_t goodEnd = 0;    // byte offset after the last readable entry
  bool damagedTail = false;
  bool endsWithNewline = true;
  std::string lastKind;   // of the last readable entry
};
TailState ScanTail(std::string_view tail, int64_t tailOffset);

}  // namespace verkado::journal
