// Entries of the fiscal journal: escaping, the SHA-256 chain (libcrypto) and
// the readers over the file's bytes.
#include "journal/entry.h"

#include <openssl/evp.h>

#include <charconv>
#include <memory>
#include <stdexcept>

namespace verkado::journal {
namespace {

// Lower-case digits, because ParseHash accepts only lower case, so a hash written by HexOf always
// reads back.
constexpr char kHexDigits[] = "0123456789abcdef";

// Bytes Escape keeps as they are; everything else becomes %XX, so an escaped field never holds the
// separators the journal splits on (';' between fields, ' ' between data items, '=' in an item,
// '/' between list parts, and '%' itself).
bool Plain(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == ':' || c == ',' || c == '+' || c == '*';
}

// Accepts both cases; -1 marks a byte that is no hex digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One digest context for many entries: a scan of a million entries should
// not fetch the algorithm a million times.
class Hasher {
 public:
  // If either call fails it throws, and the unique_ptr members free whichever one did succeed.
  Hasher() : md_(EVP_MD_fetch(nullptr, "SHA256", nullptr)), ctx_(EVP_MD_CTX_new()) {
    if (!md_ || !ctx_) throw std::runtime_error("libcrypto: SHA-256 not available");
  }
  // SHA-256 over the previous hash's bytes followed by the content; the context is re-initialised
  // on each call so it can be reused. Any failing step, or a digest length unlike Hash's size,
  // throws.
  Hash Chain(const Hash& prev, std::string_view content) {
    Hash out{};
    unsigned int n = 0;
    if (EVP_DigestInit_ex(ctx_.get(), md_.get(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx_.get(), prev.data(), prev.size()) != 1 ||
        EVP_DigestUpdate(ctx_.get(), content.data(), content.size()) != 1 ||
        EVP_DigestFinal_ex(ctx_.get(), out.data(), &n) != 1 || n != out.size())
      throw std::runtime_error("libcrypto: SHA-256 failed");
    return out;
  }

 private:
  struct FreeMd {
    void operator()(EVP_MD* m) const { EVP_MD_free(m); }
  };
  struct FreeCtx {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  };
  std::unique_ptr<EVP_MD, FreeMd> md_;
  std::unique_ptr<EVP_MD_CTX, FreeCtx> ctx_;
};

// Needs exactly 64 characters; `out` is written as it goes, so after a false it may be partly
// overwritten. Example: "ab" at the start gives out[0] = 10*16+11 = 171.
bool ParseHash(std::string_view hex, Hash& out) {
  if (hex.size() != 64) return false;
  // Lower case only: one hash has one spelling.
  auto digit = [](char c) { return c >= 'A' && c <= 'F' ? -1 : HexValue(c); };
  for (size_t i = 0; i < 32; ++i) {
    const int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return true;
}

// A leading '0' rejects both "0" and padded forms like "007", so each number has one spelling; at
// most 18 digits always fits int64_t. A '-' parses but fails seq > 0.
bool ParseSeq(std::string_view text, int64_t& seq) {
  if (text.empty() || text.size() > 18 || text[0] == '0') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seq);
  return error == std::errc() && end == text.data() + text.size() && seq > 0;
}

// The fields of one line (without its LF); false when it is not an entry.
struct Parsed {
  EntryView view;
  std::string_view content;  // the bytes the hash covers
  Hash hash{};
};

// Splits on the first six ';' and keeps the rest as the seventh field, which must hold no ';' and
// be a 64-character hash. The views in `p` point into `line`, so `line` must outlive them.
bool ParseLine(std::string_view line, Parsed& p) {
  std::array<std::string_view, 7> f;
  size_t at = 0;
  for (size_t i = 0; i < 7; ++i) {
    const size_t end = i < 6 ? line.find(';', at) : line.size();
    if (end == std::string_view::npos) return false;
    f[i] = line.substr(at, end - at);
    at = end + 1;
  }
  if (f[6].find(';') != std::string_view::npos || !ParseSeq(f[0], p.view.seq) || !ParseHash(f[6], p.hash))
    return false;
  if (f[1].size() != 19 || f[4].empty()) return false;
  p.view.time = f[1];
  p.view.till = f[2];
  p.view.user = f[3];
  p.view.kind = f[4];
  p.view.data = f[5];
  p.view.hash = f[6];
  // Drops ';' plus the 64 hex characters, leaving exactly the text MakeEntryLine hashed.
  p.content = line.substr(0, line.size() - 65);
  return true;
}

}  // namespace

// Example: a space (0x20) becomes "%20" and '%' becomes "%25"; output uses upper-case hex, which
// UnescapeTo also reads.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (Plain(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += "0123456789ABCDEF"[c >> 4];
      out += "0123456789ABCDEF"[c & 15];
    }
  }
  return out;
}

std::string Unescape(std::string_view text) {
  std::string out;
  UnescapeTo(text, out);
  return out;
}

// Without '%' the text is copied unchanged. A '%' not followed by two hex digits stays literal, so
// "a%2Fb" gives "a/b" but "50%" stays "50%".
void UnescapeTo(std::string_view text, std::string& out) {
  if (text.find('%') == std::string_view::npos) {
    out.assign(text);
    return;
  }
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
}

// Each part is escaped, so a '/' inside a part becomes %2F and only the joining '/' separate
// parts.
std::string JoinParts(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += Escape(parts[i]);
  }
  return out;
}

// Always yields at least one part: "" gives one empty part, and "a//b" gives "a", "" and "b".
std::vector<std::string> SplitParts(std::string_view value) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (true) {
    const size_t end = value.find('/', at);
    parts.push_back(Unescape(value.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at)));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return parts;
}

// Fills every slot with an unescaped view and fails when the value has too few parts; extra parts
// are ignored. Example: "a/b" fits two slots, but with three, `at` reaches 4 > 3 and it returns
// false.
bool RawParts(std::string_view value, std::span<std::string_view> parts) {
  size_t at = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (at > value.size()) return false;  // the value ended before this part
    const size_t end = value.find('/', at);
    parts[i] = value.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? value.size() + 1 : end + 1;
  }
  return true;
}

// Shortest text that parses back to the same double; "0" if conversion fails.
std::string AmountText(double v) {
  char buf[64];
  const auto [end, error] = std::to_chars(buf, buf + sizeof buf, v);
  return error == std::errc() ? std::string(buf, end) : "0";
}

// Reads the leading number and ignores trailing bytes; with no number, or one out of range, the
// result is 0 because from_chars leaves v untouched.
double NumberOf(std::string_view text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

int IntegerOf(std::string_view text) {
  int v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

std::string HexOf(const Hash& h) {
  std::string out;
  out.reserve(64);
  for (uint8_t b : h) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 15];
  }
  return out;
}

// The new entry takes seq head.seq + 1 and chains from head.hash. Time is written unescaped and
// ParseLine requires it to be 19 bytes; data values are inserted as given, so the caller must
// escape or join them.
std::string MakeEntryLine(const ChainHead& head, const EntryInput& in) {
  std::string content = std::to_string(head.seq + 1) + ";" + in.time + ";" + Escape(in.till) + ";" +
                        Escape(in.user) + ";" + Escape(in.kind) + ";";
  for (size_t i = 0; i < in.data.size(); ++i) {
    if (i > 0) content += ' ';
    // A list value comes joined already; its '/' stays a separator.
    content += Escape(in.data[i].first) + "=" + in.data[i].second;
  }
  Hasher hasher;
  return content + ";" + HexOf(hasher.Chain(head.hash, content)) + "\n";
}

// Expects a line made by MakeEntryLine on `head`; the hash is its last 64 characters, so the line
// needs at least that many bytes.
ChainHead HeadAfter(const ChainHead& head, std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  ChainHead next{head.seq + 1, {}};
  ParseHash(line.substr(line.size() - 64), next.hash);
  return next;
}

// First match only; a missing key and an empty value both give an empty view.
std::string_view RawValue(std::string_view data, std::string_view key) {
  const std::vector<std::string_view> all = RawValues(data, key);
  return all.empty() ? std::string_view{} : all.front();
}

std::string Value(std::string_view data, std::string_view key) { return Unescape(RawValue(data, key)); }

std::vector<std::string_view> RawValues(std::string_view data, std::string_view key) {
  std::vector<std::string_view> out;
  RawValuesTo(data, key, out);
  return out;
}

// An item matches only when the key is followed directly by '=': with key "a", "a=1 ab=2" yields
// just "1", and "a=" yields an empty value. Empty items from double spaces are skipped.
void RawValuesTo(std::string_view data, std::string_view key, std::vector<std::string_view>& out) {
  out.clear();
  size_t at = 0;
  while (at < data.size()) {
    size_t end = data.find(' ', at);
    if (end == std::string_view::npos) end = data.size();
    const std::string_view item = data.substr(at, end - at);
    if (item.size() > key.size() && item.starts_with(key) && item[key.size()] == '=')
      out.push_back(item.substr(key.size() + 1));
    at = end + 1;
  }
}

// Every line is checked in order, against the head left by the last parsable line. damagedTail is
// cleared by each good line, so it stays true only when the journal ends in damage; goodEnd is the
// byte just past the last good entry. Example: head seq 5 and an entry with seq 8 is a Gap missing
// 2.
ScanResult ScanJournal(std::string_view bytes, const std::function<void(const EntryView&)>& onEntry) {
  ScanResult r;
  Hasher hasher;
  int64_t lineNo = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t nl = bytes.find('\n', at);
    const bool complete = nl != std::string_view::npos;
    const std::string_view line = bytes.substr(at, complete ? nl - at : std::string_view::npos);
    const auto offset = static_cast<int64_t>(at);
    ++lineNo;
    at = complete ? nl + 1 : bytes.size();
    Parsed p;
    if (!complete || !ParseLine(line, p)) {
      r.problems.push_back({ProblemKind::Damaged, lineNo, offset, 0, 0});
      r.damagedTail = true;
      continue;
    }
    r.damagedTail = false;
    p.view.line = lineNo;
    p.view.offset = offset;
    if (p.view.seq > r.head.seq + 1)
      r.problems.push_back({ProblemKind::Gap, lineNo, offset, p.view.seq, p.view.seq - r.head.seq - 1});
    else if (p.view.seq <= r.head.seq)
      r.problems.push_back({ProblemKind::Repeated, lineNo, offset, p.view.seq, 0});
    // A mismatch is reported but the entry still counts and is passed on.
    if (hasher.Chain(r.head.hash, p.content) != p.hash)
      r.problems.push_back({ProblemKind::Changed, lineNo, offset, p.view.seq, 0});
    // The chain goes on from the stored hash, so one change is reported once.
    r.head = {p.view.seq, p.hash};
    r.goodEnd = static_cast<int64_t>(at);
    ++r.entries;
    if (onEntry) onEntry(p.view);
  }
  return r;
}

// Finds the last good entry from the journal's end, where `tail` begins at byte tailOffset of the
// file. A final line without LF is damaged and skipped. complete turns false when the walk reaches
// the tail's first line with tailOffset > 0, because that line may be cut; the caller then needs a
// longer tail.
TailState ScanTail(std::string_view tail, int64_t tailOffset) {
  TailState t;
  t.endsWithNewline = tail.empty() || tail.back() == '\n';
  t.damagedTail = !t.endsWithNewline;
  size_t end = t.endsWithNewline ? tail.size() : tail.rfind('\n');
  if (end == std::string_view::npos) end = 0;
  // `end` sits just past the last LF, or is 0 when the tail holds none.
  if (end > 0) end = end == tail.size() ? end : end + 1;
  // Walk back over complete lines until one is an entry.
  while (end > 0) {
    const size_t lineEnd = end - 1;  // the LF
    // The LF ending the previous line, searched strictly before this line's own LF.
    const size_t prev = lineEnd == 0 ? std::string_view::npos : tail.rfind('\n', lineEnd - 1);
    const size_t start = prev == std::string_view::npos ? 0 : prev + 1;
    if (prev == std::string_view::npos && tailOffset > 0) {
      t.complete = false;  // the line may begin before the tail
      return t;
    }
    Parsed p;
    if (ParseLine(tail.substr(start, lineEnd - start), p)) {
      t.head = {p.view.seq, p.hash};
      t.lastKind = std::string(p.view.kind);
      // goodEnd is an offset in the whole file, not in the tail.
      t.goodEnd = tailOffset + static_cast<int64_t>(end);
      return t;
    }
    t.damagedTail = true;
    end = start;
  }
  if (tailOffset > 0) t.complete = false;
  return t;
}

}  // namespace verkado::journal
