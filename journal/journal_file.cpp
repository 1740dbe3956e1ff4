// The fiscal journal file: reading its end, appending flushed entries, the
// planned entry of a sale, and the start check that never cuts anything off.
#include "journal/journal_file.h"

#include <cstdio>
#include <fstream>

#include "common/config.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace verkado::journal {
namespace {

std::string IsoTime(const platform::DateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year % 10000, t.month % 100, t.day % 100,
                t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

// `length` bytes from `offset` (fewer at the end of the file).
std::string ReadRange(int64_t offset, int64_t length) {
  std::ifstream in(dos::ExistingPath(kJournalFile), std::ios::binary);
  if (!in) return {};
  in.seekg(offset);
  std::string s(static_cast<size_t>(length), '\0');
  in.read(s.data(), static_cast<std::streamsize>(length));
  s.resize(static_cast<size_t>(in.gcount()));
  return s;
}

// What goes to the end of the journal before a new entry: nothing, or for a
// damaged end a line break and a SEGMENT entry; and the head to chain on.
std::string SegmentIfDamaged(const JournalEnd& end, const EntryInput& like, ChainHead& head) {
  head = end.tail.head;
  if (!end.tail.damagedTail) return "";
  EntryInput seg{like.time, like.till, like.user, "SEGMENT",
                 {{"nach", std::to_string(end.tail.head.seq)}, {"bruch", std::to_string(end.tail.goodEnd)}}};
  std::string text = end.tail.endsWithNewline ? "" : "\n";
  const std::string line = MakeEntryLine(head, seg);
  head = HeadAfter(head, line);
  return text + line;
}

// Writes `text` at the end of the journal and flushes it; the file is made
// when missing. false when it cannot be opened; a failed write throws.
bool AppendText(std::string_view text, bool exists) {
  dos::TextFile file;
  if (!(exists ? file.OpenAppend(kJournalFile) : file.Create(kJournalFile))) return false;
  file.Write(text);
  file.Sync();
  file.Close();
  if (!exists) dos::SyncDir();
  return true;
}

}  // namespace

std::string TillId() {
  const std::string id = KassenidFrom(ReadConfigLines());
  return id.empty() ? platform::MachineName() : id;
}

EntryInput NewEntry(std::string_view kind, std::string_view user, Data data) {
  return {IsoTime(platform::Now()), TillId(), std::string(user), std::string(kind), std::move(data)};
}

std::string ReadJournalBytes() { return ReadJournalFile().value_or(""); }

std::optional<std::string> ReadJournalFile() {
  const int64_t size = dos::FileSize(kJournalFile);
  if (size < 0) return dos::ExistingPath(kJournalFile).empty() ? std::optional<std::string>("") : std::nullopt;
  // One read of the whole file: a million entries are read in one go.
  std::string bytes = ReadRange(0, size);  // not const: it is moved out, not copied
  if (static_cast<int64_t>(bytes.size()) != size) return std::nullopt;
  return bytes;
}

std::optional<std::string> ReadJournalFrom(int64_t offset) {
  const int64_t size = dos::FileSize(kJournalFile);
  if (offset < 0 || size < offset) return std::nullopt;
  std::string bytes = ReadRange(offset, size - offset);
  if (static_cast<int64_t>(bytes.size()) != size - offset) return std::nullopt;
  return bytes;
}

std::optional<JournalEnd> ReadJournalEnd() {
  JournalEnd end;
  end.size = dos::FileSize(kJournalFile);
  if (end.size < 0) return JournalEnd{};
  end.exists = true;
  // The last entries only; a long one makes the window grow.
  for (int64_t window = 16384;; window *= 4) {
    const int64_t from = end.size > window ? end.size - window : 0;
    const std::string tail = ReadRange(from, end.size - from);
    if (static_cast<int64_t>(tail.size()) != end.size - from) return std::nullopt;
    end.tail = ScanTail(tail, from);
    if (end.tail.complete) return end;
  }
}

bool AppendEntry(const EntryInput& in) {
  const std::optional<JournalEnd> end = ReadJournalEnd();
  if (!end) return false;
  ChainHead head;
  std::string text = SegmentIfDamaged(*end, in, head);  // sets head: a statement of its own
  text += MakeEntryLine(head, in);
  try {
    return AppendText(text, end->exists);
  } catch (const dos::IoError&) {
    return false;
  }
}

bool JournalWritable() {
  if (dos::FileExists(kJournalFile)) {
    dos::TextFile file;
    if (!file.OpenAppend(kJournalFile)) return false;
    file.Close();
    return true;
  }
  // An empty journal file is a journal without entries.
  try {
    return AppendText("", false);
  } catch (const dos::IoError&) {
    return false;
  }
}

std::optional<PlannedEntry> PlanEntry(const EntryInput& in) {
  const std::optional<JournalEnd> end = ReadJournalEnd();
  if (!end) return std::nullopt;
  ChainHead head;
  PlannedEntry p;
  p.sizeBefore = end->exists ? end->size : 0;
  p.line = SegmentIfDamaged(*end, in, head);  // sets head: a statement of its own
  p.line += MakeEntryLine(head, in);
  return p;
}

namespace {

// The state of the planned entry in a journal of `size` bytes (-1: none).
PlannedState StateAt(const PlannedEntry& p, int64_t size) {
  // No file yet is an empty journal: the first entry of a shop is missing.
  if (size < 0) return p.sizeBefore == 0 ? PlannedState::Missing : PlannedState::Foreign;
  if (size < p.sizeBefore) return PlannedState::Foreign;
  if (size == p.sizeBefore) return PlannedState::Missing;
  const std::string there = ReadRange(p.sizeBefore, static_cast<int64_t>(p.line.size()));
  if (p.line.compare(0, there.size(), there) != 0) return PlannedState::Foreign;
  return there.size() == p.line.size() ? PlannedState::Whole : PlannedState::Partial;
}

}  // namespace

PlannedState StateOf(const PlannedEntry& p) { return StateAt(p, dos::FileSize(kJournalFile)); }

bool WritePlannedRest(const PlannedEntry& p) {
  const int64_t size = dos::FileSize(kJournalFile);
  const PlannedState state = StateAt(p, size);
  if (state == PlannedState::Whole || state == PlannedState::Foreign) return false;
  const size_t done = state == PlannedState::Partial ? static_cast<size_t>(size - p.sizeBefore) : 0;
  if (!AppendText(std::string_view(p.line).substr(done), size >= 0))
    dos::RunTimeError(dos::LastIoCode() != 0 ? dos::LastIoCode() : dos::AccessDenied, kJournalFile);
  return true;
}

StartCheck CheckJournalEnd(std::string_view user) {
  StartCheck c;
  const std::optional<JournalEnd> end = ReadJournalEnd();
  if (!end) {
    c.readable = false;
    return c;
  }
  c.lastSeq = end->tail.head.seq;
  if (!end->tail.damagedTail) return c;
  c.damaged = true;
  c.breakOffset = end->tail.goodEnd;
  ChainHead head;
  const std::string text = SegmentIfDamaged(*end, NewEntry("SEGMENT", user, {}), head);
  try {
    c.segmentWritten = AppendText(text, true);
  } catch (const dos::IoError&) {
    c.segmentWritten = false;
  }
  return c;
}

}  // namespace verkado::journal
