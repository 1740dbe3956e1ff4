// The verifier's run: journal and cash book read once each, every finding
// written as one line in the chosen language, and the exit code.
#include "journal/verify_report.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

#include "common/filenames.h"
#include "journal/journal_file.h"
#include "journal/verify.h"
#include "platform/files.h"

namespace verkado::journal {
namespace {

// The cash book, opened to be read block by block; its record count, or -1
// when it is there but cannot be opened. A missing one has no records.
int64_t OpenCashBook(dos::RecordFile& book) {
  // A missing cash book counts as zero bookings, so the journal is still checked on its own; only
  // an existing file that fails to open gives -1, which VerifyShop turns into exit code 2.
  if (!dos::FileExists(files::kCashBook)) return 0;
  if (!book.Open(files::kCashBook, CashBookRecord::kSize)) return -1;
  return book.Count();
}

// Each record of the open cash book in turn; only one block is in memory.
void WalkCashBook(dos::RecordFile& book, int64_t count, const std::function<void(const CashBookRecord&)>& each) {
  // Reads 4096 records per ReadBlock into one reused buffer; 10000 bookings are read as 4096, 4096
  // and 1808 records, and a count of 0 reads nothing.
  constexpr int64_t kBlock = 4096;
  std::vector<uint8_t> block;
  for (int64_t first = 0; first < count; first += kBlock) {
    const int64_t n = std::min(kBlock, count - first);
    book.ReadBlock(first, n, block);
    // Each record is decoded from its own kSize-byte slice of the block, at offset k times the
    // record size.
    for (int64_t k = 0; k < n; ++k)
      each(Decode<CashBookRecord>(Bytes(block.data() + k * CashBookRecord::kSize, CashBookRecord::kSize)));
  }
}

std::string N(int64_t v) { return std::to_string(v); }

// The text of a break in the journal's hash chain, chosen by f.problem; en selects English,
// otherwise German. Each case names the line and, where that kind carries them, the entry number,
// byte offset or count of missing entries.
std::string ChainText(const Finding& f, bool en) {
  switch (f.problem) {
    case ProblemKind::Damaged:
      return en ? "BREAK: line " + N(f.line) + " (byte " + N(f.offset) + ") is not a readable entry"
                : "BRUCH: Zeile " + N(f.line) + " (Byte " + N(f.offset) + ") ist kein lesbarer Eintrag";
    case ProblemKind::Changed:
      return en ? "CHANGED: entry " + N(f.seq) + " (line " + N(f.line) + ", byte " + N(f.offset) +
                      ") does not match its hash"
                : "GEAENDERT: Eintrag " + N(f.seq) + " (Zeile " + N(f.line) + ", Byte " + N(f.offset) +
                      ") passt nicht zu seinem Hash";
    case ProblemKind::Gap:
      return en ? "GAP: " + N(f.missing) + " entries missing before entry " + N(f.seq) + " (line " + N(f.line) + ")"
                : "LUECKE: vor Eintrag " + N(f.seq) + " (Zeile " + N(f.line) + ") fehlen " + N(f.missing) +
                      " Eintraege";
    case ProblemKind::Repeated:
      return en ? "REPEATED: entry " + N(f.seq) + " (line " + N(f.line) + ") does not follow its predecessor"
                : "WIEDERHOLT: Eintrag " + N(f.seq) + " (Zeile " + N(f.line) + ") folgt nicht auf seinen Vorgaenger";
  }
  // Reached only with a problem value outside the four cases, giving an empty line.
  return "";
}

std::string FindingText(const Finding& f, bool en) {
  // f.record counts from 0 but is printed from 1, so record 0 appears as record 1; this text is
  // built for every kind, though only the cash-book kinds use it.
  const std::string booking = en ? "booking " + f.booking + " (record " + N(f.record + 1) + ")"
                                 : "Buchung " + f.booking + " (Satz " + N(f.record + 1) + ")";
  switch (f.kind) {
    case FindingKind::Chain:
      return ChainText(f, en);
    case FindingKind::NotInJournal:
      return en ? "NOT IN JOURNAL: " + booking + " of the cash book has no entry"
                : "FEHLT IM JOURNAL: " + booking + " des Kassenbuchs hat keinen Eintrag";
    case FindingKind::Differs:
      return en ? "DIFFERS: " + booking + " differs in " + f.field + " from entry " + N(f.seq) + " (line " +
                      N(f.line) + ")"
                : "ABWEICHUNG: " + booking + " weicht im Feld " + f.field + " von Eintrag " + N(f.seq) +
                      " (Zeile " + N(f.line) + ") ab";
    case FindingKind::CancelledWithoutEntry:
      return en ? "CANCELLED WITHOUT ENTRY: " + booking + " was cancelled, the journal has no cancellation"
                : "STORNO OHNE EINTRAG: " + booking + " wurde storniert, das Journal hat keinen Storno";
    case FindingKind::CancellationNotMarked:
      return en ? "CANCELLATION NOT MARKED: " + booking + " is cancelled in the journal, not in the cash book"
                : "STORNO NICHT VERMERKT: " + booking + " ist im Journal storniert, im Kassenbuch nicht";
    case FindingKind::EntryWithoutBooking:
      return en ? "NO BOOKING: entry " + N(f.seq) + " (line " + N(f.line) + ") names booking " + f.booking +
                      ", the cash book does not hold it"
                : "OHNE BUCHUNG: Eintrag " + N(f.seq) + " (Zeile " + N(f.line) + ") nennt Buchung " + f.booking +
                      ", die im Kassenbuch fehlt";
  }
  return "";
}

}  // namespace

// Accepts only digits with a value above 0 before the colon, and exactly 16 lowercase hex digits
// after it: "120:00ff00ff00ff00ff" parses, while "0:…", "+5:…", uppercase digits or 15 digits are
// refused. out may already be changed when false is returned.
bool ParseAnchor(const std::string& text, Anchor& out) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || text.size() - colon - 1 != 16) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + colon, out.seq);
  if (error != std::errc() || end != text.data() + colon || out.seq <= 0) return false;
  out.head = text.substr(colon + 1);
  return std::all_of(out.head.begin(), out.head.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Always in German; the count is the sequence number of the journal's last entry and the chain is
// the first 16 hex digits of that entry's hash, the two parts an anchor holds.
std::string AnchorLine() {
  const std::optional<JournalEnd> end = ReadJournalEnd();
  if (!end) return "Journal FISKAL.JNL: nicht lesbar";
  return "Journal FISKAL.JNL: " + std::to_string(end->tail.head.seq) + " Eintraege, Kette " +
         HexOf(end->tail.head.hash).substr(0, 16);
}

int VerifyShop(bool en, const std::vector<Anchor>& anchors, std::ostream& out) {
  const std::optional<std::string> bytes = ReadJournalFile();
  dos::RecordFile book;
  const int64_t bookings = OpenCashBook(book);
  // The journal is tested first, so when both files are unreadable only FISKAL.JNL is named;
  // nothing is checked in that case.
  if (!bytes || bookings < 0) {
    out << (en ? "CANNOT READ: " : "NICHT LESBAR: ") << (!bytes ? "FISKAL.JNL" : "CBASE2.SDB") << "\n";
    return 2;
  }
  // One slot per anchored entry number, left empty until the walk over the journal reaches that
  // entry; several anchors with the same number share one slot.
  std::map<int64_t, std::string> heads;
  for (const Anchor& a : anchors) heads[a.seq];
  const CashBookWalk walk = [&](const std::function<void(const CashBookRecord&)>& each) {
    WalkCashBook(book, bookings, each);
  };
  const Verification v = VerifyJournal(*bytes, bookings, walk, [&](const EntryView& e) {
    const auto it = heads.find(e.seq);
    // Keeps the first hash seen for a number, so a later entry repeating that number cannot
    // overwrite it; 16 characters are what a printed anchor carries.
    if (it != heads.end() && it->second.empty()) it->second = std::string(e.hash.substr(0, 16));
  });
  if (book.IsOpen()) book.Close();
  out << "Journal " << kJournalFile << ": " << v.scan.entries << (en ? " entries, head " : " Eintraege, Kopf ")
      << HexOf(v.scan.head.hash).substr(0, 16) << "\n";
  out << (en ? "Cash book " : "Kassenbuch ") << "CBASE2.SDB: " << bookings
      << (en ? " bookings, " : " Buchungen, ") << v.bookings << (en ? " in the journal" : " im Journal") << "\n";
  // Every finding of the verification plus each anchor that fails counts toward the result line
  // and the exit code.
  size_t problems = v.findings.size();
  for (const Finding& f : v.findings) out << FindingText(f, en) << "\n";
  for (const Anchor& a : anchors) {
    // An anchor whose entry was never reached still has an empty slot, which can never equal a
    // parsed 16-digit head, so it is reported.
    if (heads[a.seq] == a.head) continue;
    ++problems;
    out << (en ? "ANCHOR: entry " + N(a.seq) + " does not have the printed head " + a.head
               : "ANKER: Eintrag " + N(a.seq) + " hat nicht den gedruckten Kopf " + a.head)
        << "\n";
  }
  // 0 when there are neither findings nor anchor mismatches, otherwise 1 after the count is
  // printed.
  if (problems == 0) {
    out << (en ? "RESULT: everything agrees\n" : "ERGEBNIS: alles stimmt\n");
    return 0;
  }
  out << (en ? "RESULT: " : "ERGEBNIS: ") << problems << (en ? " findings\n" : " Befunde\n");
  return 1;
}

}  // namespace verkado::journal
