// The journal's entries to the centre: each entry parsed here, with the
// journal library, into the rows the owner queries; the centre checks number,
// chain and resends itself and stores the entry with its rows in one step.
#include "central/ship.h"

#include <charconv>
#include <filesystem>
#include <vector>

#include "central/master.h"
#include "central/pg.h"
#include "journal/journal_file.h"
#include "platform/machine.h"

namespace verkado::central {

namespace {

void JsonString(std::string& out, std::string_view s) {
  out += '"';
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// "key": "value" items of one JSON object.
struct JsonObject {
  // The text starts as "{", so a size above 1 means an item is already there and a comma is
  // needed.
  std::string text = "{";
  void Add(std::string_view key, std::string_view value) {
    if (text.size() > 1) text += ',';
    JsonString(text, key);
    text += ':';
    JsonString(text, value);
  }
  // The value is inserted as already-formed JSON (an array, an object or null), without quoting.
  void AddRaw(std::string_view key, std::string_view json) {
    if (text.size() > 1) text += ',';
    JsonString(text, key);
    text += ':';
    text += json;
  }
  // Returns a closed copy and leaves `text` open; EntryJson appends further items to `text`
  // directly.
  std::string Done() { return text + "}"; }
};

// The whole string must parse as a double: "" and "1.5x" fail, and from_chars accepts no leading
// '+' or space.
bool IsNumber(std::string_view s) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// Same test for whole numbers: "3.0" fails.
bool IsInteger(std::string_view s) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// YYYY-MM-DDThh:mm:ss, digits where digits belong.
bool IsEntryTime(std::string_view t) {
  // Only the shape is checked, so an impossible month such as 13 still passes.
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

// A sale: the receipt, its lines and the stock they took. false: the entry
// does not hold what a sale entry holds (it is then stored as a line only).
bool AddSale(JsonObject& out, const journal::EntryView& e) {
  using journal::Value;
  // Amounts and the staff flag are written as JSON strings; they are only checked here, never
  // converted.
  JsonObject receipt;
  receipt.Add("receipt", Value(e.data, "bon"));
  receipt.Add("staff", e.kind == "PERSONALKAUF" ? "true" : "false");
  receipt.Add("currency", Value(e.data, "waehrung"));
  receipt.Add("customer", Value(e.data, "kunde"));
  // A single non-numeric amount among these five makes the sale yield no rows at all.
  for (const auto& [json, key] : {std::pair{"total", "summe"}, {"discount", "rabatt"}, {"amount", "zahlbetrag"},
                                  {"tendered", "bezahlt"}, {"change", "rueckgeld"}}) {
    const std::string v = Value(e.data, key);
    if (!IsNumber(v)) return false;
    receipt.Add(json, v);
  }
  std::string lines = "[";
  std::string moves = "[";
  // Positions count the b values 1, 2, 3… in journal order, and each stock move carries the
  // position of its line.
  int pos = 0;
  for (std::string_view raw : journal::RawValues(e.data, "b")) {
    const std::vector<std::string> p = journal::SplitParts(raw);
    // NR/ARTNR/TEXT/MENGE/EINZELPREIS/BETRAG/MWST
    if (p.size() != 7 || !IsInteger(p[3]) || !IsNumber(p[4]) || !IsNumber(p[5]) || !IsInteger(p[6])) return false;
    ++pos;
    JsonObject line;
    line.Add("pos", std::to_string(pos));
    line.Add("booking", p[0]);
    line.Add("artnr", p[1]);
    line.Add("text", p[2]);
    line.Add("qty", p[3]);
    line.Add("unit_price", p[4]);
    line.Add("amount", p[5]);
    line.Add("vat", p[6]);
    if (lines.size() > 1) lines += ',';
    lines += line.Done();
    // A line with an empty article number moves no stock; a quantity of 3 becomes the delta "-3".
    if (!p[1].empty()) {
      JsonObject move;
      move.Add("pos", std::to_string(pos));
      move.Add("artnr", p[1]);
      move.Add("delta", "-" + p[3]);
      if (moves.size() > 1) moves += ',';
      moves += move.Done();
    }
  }
  out.AddRaw("receipt", receipt.Done());
  out.AddRaw("lines", lines + "]");
  out.AddRaw("moves", moves + "]");
  return true;
}

// The receipt number is not checked; an entry with no b values gives an empty array and still
// counts as parsed.
bool AddCancellation(JsonObject& out, const journal::EntryView& e) {
  const std::string receipt = journal::Value(e.data, "bon");
  std::string rows = "[";
  int pos = 0;
  for (std::string_view raw : journal::RawValues(e.data, "b")) {
    const std::vector<std::string> p = journal::SplitParts(raw);  // NR/BETRAG
    if (p.size() != 2 || !IsNumber(p[1])) return false;
    JsonObject row;
    row.Add("pos", std::to_string(++pos));
    row.Add("receipt", receipt);
    row.Add("booking", p[0]);
    row.Add("amount", p[1]);
    if (rows.size() > 1) rows += ',';
    rows += row.Done();
  }
  out.AddRaw("cancel", rows + "]");
  return true;
}

// The day is passed on as written; only the count and the total are checked.
bool AddDailyClose(JsonObject& out, const journal::EntryView& e) {
  JsonObject close;
  const std::string count = journal::Value(e.data, "anzahl");
  const std::string total = journal::Value(e.data, "summe");
  if (!IsInteger(count) || !IsNumber(total)) return false;
  close.Add("day", journal::Value(e.data, "datum"));
  close.Add("bookings", count);
  close.Add("total", total);
  out.AddRaw("close", close.Done());
  return true;
}

// A goods receipt is a single move at position 1 with the quantity as a positive delta and the
// stock the till recorded after it.
bool AddGoodsReceipt(JsonObject& out, const journal::EntryView& e) {
  const std::string qty = journal::Value(e.data, "menge");
  const std::string stock = journal::Value(e.data, "bestand");
  if (!IsInteger(qty) || !IsInteger(stock)) return false;
  JsonObject move;
  move.Add("pos", "1");
  move.Add("artnr", journal::Value(e.data, "artnr"));
  move.Add("delta", qty);
  move.Add("stock_after", stock);
  out.AddRaw("moves", "[" + move.Done() + "]");
  return true;
}

// The centre's last entry of the till, asked through the batch function with
// no entries: it checks till id, role and shop as for any batch.
std::optional<int64_t> ServerLast(PGconn* conn, const TillIdentity& till, ShipResult& res) {
  // An empty batch stores nothing but goes through the same checks. A non-NULL refusal sets
  // Refused; otherwise last_seq is the centre's last entry.
  auto r = Exec(conn, "SELECT last_seq, refusal FROM ship_entries($1, $2, '[]'::jsonb)", {till.id, till.fingerprint},
                res.message);
  if (!r) return std::nullopt;
  if (!IsNull(*r, 0, 1)) {
    res.status = ShipStatus::Refused;
    res.message = Cell(*r, 0, 1);
    return std::nullopt;
  }
  return std::stoll(Cell(*r, 0, 0));
}

// Registers the till and gives the centre's last entry of it; nullopt: `res`
// says why not.
std::optional<int64_t> Begin(PGconn* conn, const TillIdentity& till, ShipResult& res) {
  // register_till answers with text; an empty text means the till is accepted.
  auto reg = Exec(conn, "SELECT register_till($1, $2, $3)", {till.id, till.fingerprint, till.branch}, res.message);
  if (!reg) return std::nullopt;
  if (const std::string refusal = Cell(*reg, 0, 0); !refusal.empty()) {
    res.status = ShipStatus::Refused;
    res.message = refusal;
    return std::nullopt;
  }
  const std::optional<int64_t> last = ServerLast(conn, till, res);
  // Starting `confirmed` at the centre's last entry makes `taken` count only what this run adds.
  if (last) res.confirmed = *last;
  return last;
}

// `hash` points into the journal bytes, so a Line is only valid while the bytes given to Send are.
struct Line {
  int64_t seq;
  int64_t offset;  // in the journal file
  std::string_view hash;
  std::string json;
};

// The resume point of the centre's last entry among the lines sent.
ResumePoint ResumeAt(const std::vector<Line>& lines, int64_t confirmed) {
  // When the confirmed entry is not among the lines sent, the default ResumePoint is returned.
  for (const Line& l : lines)
    if (l.seq == confirmed) return {l.offset, l.seq, std::string(l.hash)};
  return {};
}

// `journalBytes` are the journal from byte `base` on; the centre holds
// entries up to `last`.
ShipResult Send(PGconn* conn, const TillIdentity& till, std::string_view journalBytes, int64_t base, int64_t last,
                size_t batch, ShipResult res) {
  std::string error;
  // A line the till is writing just now is not whole yet: it goes next time.
  const size_t whole = journalBytes.rfind('\n');
  // Ending at the last line feed also means that every entry scanned has a line feed after it.
  const std::string_view bytes = whole == std::string_view::npos ? std::string_view() : journalBytes.substr(0, whole + 1);
  std::vector<Line> lines;
  journal::ScanJournal(bytes, [&](const journal::EntryView& e) {
    // journalLast follows every entry scanned, including those not sent.
    res.journalLast = e.seq;
    // The centre's last entry goes again, so it sees that this journal is the
    // one it has (a replaced journal is refused, not appended to).
    if (e.seq < last) return;
    const auto at = static_cast<size_t>(e.offset);
    const size_t end = bytes.find('\n', at);
    // e.offset counts from the start of `bytes`; adding `base` turns it into an offset in the
    // journal file.
    lines.push_back({e.seq, base + e.offset, e.hash, EntryJson(e, bytes.substr(at, end - at))});
  });

  // Each call carries up to `batch` lines: 250 lines with a batch of 100 give three calls of 100,
  // 100 and 50.
  for (size_t at = 0; at < lines.size(); at += batch) {
    std::string json = "[";
    for (size_t i = at; i < lines.size() && i < at + batch; ++i) {
      if (i > at) json += ',';
      json += lines[i].json;
    }
    json += ']';
    auto r = Exec(conn, "SELECT last_seq, refusal FROM ship_entries($1, $2, $3::jsonb)",
                  {till.id, till.fingerprint, json}, error);
    if (!r) {
      res.message = error;
      return res;
    }
    const int64_t now = std::stoll(Cell(*r, 0, 0));
    // If confirmed is 40 and the centre answers 140, `taken` grows by 100.
    res.taken += now - res.confirmed;
    res.confirmed = now;
    if (!IsNull(*r, 0, 1)) {
      res.status = ShipStatus::Refused;
      res.message = Cell(*r, 0, 1);
      // Batches the centre took before the refusal stay stored; the resume point is the last
      // confirmed entry.
      res.resume = ResumeAt(lines, res.confirmed);
      return res;
    }
  }
  res.resume = ResumeAt(lines, res.confirmed);
  // After the last batch the centre must hold exactly the journal's last entry: fewer means it did
  // not take everything, more means it knows a different journal.
  if (res.confirmed < res.journalLast) {
    res.status = ShipStatus::Refused;
    res.message = "the centre holds entries up to " + std::to_string(res.confirmed) + " only";
    return res;
  }
  if (res.confirmed > res.journalLast) {
    res.status = ShipStatus::Refused;
    res.message = "the centre holds entries up to " + std::to_string(res.confirmed) + ", the journal ends at " +
                  std::to_string(res.journalLast) + ": this is not the journal the centre knows";
    return res;
  }
  res.status = ShipStatus::Confirmed;
  return res;
}

// The journal from the resume point starts with that very entry.
bool StartsWithEntry(std::string_view bytes, const ResumePoint& p) {
  const size_t nl = bytes.find('\n');
  // The resume point is used only with a 64-character hash. The first line must begin with its
  // sequence number before the first ';' and end with that hash.
  if (nl == std::string_view::npos || p.hash.size() != 64) return false;
  const std::string_view line = bytes.substr(0, nl);
  return line.substr(0, line.find(';')) == std::to_string(p.seq) && line.size() > 64 &&
         line.substr(line.size() - 64) == p.hash;
}

}  // namespace

TillIdentity ThisTill(std::string_view branch) {
  std::error_code ec;
  // If canonical fails, `ec` is set, the path is empty and the fingerprint becomes the machine
  // name followed by ':'.
  std::filesystem::path dir = std::filesystem::canonical(std::filesystem::current_path(), ec);
  return {journal::TillId(), platform::MachineName() + ":" + dir.string(), std::string(branch)};
}

std::string EntryJson(const journal::EntryView& e, std::string_view line) {
  JsonObject out;
  out.Add("seq", std::to_string(e.seq));
  out.Add("line", line);
  out.Add("user", journal::Unescape(e.user));
  out.Add("kind", e.kind);
  // A malformed time sends "at" as null and adds no rows, so the entry is stored as a line only.
  if (!IsEntryTime(e.time)) {
    out.AddRaw("at", "null");
    return out.Done();
  }
  out.Add("at", e.time);
  // Rows are built apart so that an entry that does not parse adds none.
  JsonObject rows;
  bool parsed = false;
  if (e.kind == "VERKAUF" || e.kind == "PERSONALKAUF") parsed = AddSale(rows, e);
  else if (e.kind == "BELEGSTORNO") parsed = AddCancellation(rows, e);
  else if (e.kind == "TAGESABSCHLUSS") parsed = AddDailyClose(rows, e);
  else if (e.kind == "WARENEINGANG") parsed = AddGoodsReceipt(rows, e);
  // rows.Done() is "{…}"; its braces are removed and its items are added to this object. Every
  // parser that returns true has added an item, so the text between the braces is never empty.
  if (parsed) {
    std::string r = rows.Done();
    out.text += ',';
    out.text += r.substr(1, r.size() - 2);
  }
  return out.Done();
}

ShipResult ShipJournal(PGconn* conn, const TillIdentity& till, std::string_view journalBytes, size_t batch) {
  ShipResult res;
  const std::optional<int64_t> last = Begin(conn, till, res);
  if (!last) return res;
  // Bytes held in memory start at file offset 0.
  return Send(conn, till, journalBytes, 0, *last, batch, std::move(res));
}

ShipResult ShipJournalFile(PGconn* conn, const TillIdentity& till, const ResumePoint& from, size_t batch) {
  ShipResult res;
  const std::optional<int64_t> last = Begin(conn, till, res);
  if (!last) return res;
  // Resuming needs a point that is not past the centre's last entry. With a resume point at 120
  // and the centre at 130, the read starts at entry 120, entries 120 to 129 are skipped and 130 is
  // sent again. Any other case reads the whole file.
  if (from.offset >= 0 && from.seq >= 1 && from.seq <= *last) {
    const std::optional<std::string> rest = journal::ReadJournalFrom(from.offset);
    if (rest && StartsWithEntry(*rest, from)) {
      res.resumed = true;
      return Send(conn, till, *rest, from.offset, *last, batch, std::move(res));
    }
  }
  const std::optional<std::string> bytes = journal::ReadJournalFile();
  if (!bytes) {
    res.status = ShipStatus::Unreadable;
    res.message = "the journal FISKAL.JNL cannot be read";
    return res;
  }
  return Send(conn, till, *bytes, 0, *last, batch, std::move(res));
}

ResumePoint ReadStateResume(std::string_view tillId) {
  // A state written for another till id gives no resume point.
  if (ReadStateValue("till") != tillId) return {};
  const std::string text = ReadStateValue("resume");
  // The format is offset;seq;hash, and everything after the second ';' is the hash.
  const size_t a = text.find(';');
  const size_t b = a == std::string::npos ? a : text.find(';', a + 1);
  if (b == std::string::npos) return {};
  ResumePoint p;
  const std::string_view offset = std::string_view(text).substr(0, a);
  const std::string_view seq = std::string_view(text).substr(a + 1, b - a - 1);
  if (std::from_chars(offset.data(), offset.data() + offset.size(), p.offset).ec != std::errc() ||
      std::from_chars(seq.data(), seq.data() + seq.size(), p.seq).ec != std::errc())
    return {};
  p.hash = text.substr(b + 1);
  return p;
}

std::string ResumeLine(const ResumePoint& p) {
  // A negative offset writes no resume line; the format is the one ReadStateResume reads, for
  // example resume=4096;120;<hash>.
  if (p.offset < 0) return "";
  return "resume=" + std::to_string(p.offset) + ";" + std::to_string(p.seq) + ";" + p.hash + "\n";
}

}  // namespace verkado::central
