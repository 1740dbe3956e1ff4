// Article entry: the live search on the entry line, Enter on it, and the
// in-memory copy of the article master that keeps every keystroke fast.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/articles.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/texts.h"
#include "platform/console.h"
#include "platform/process_state.h"
#include "pos/main_screen.h"
#include "pos/sale.h"
#include "pos/session.h"
#include "pos/till_work.h"

namespace verkado {
namespace {

constexpr int kNumberWidth = 15;
constexpr int kNameWidth = 30;
constexpr size_t kNumberOffset = 0;
constexpr size_t kNameOffset = 16;
constexpr int kEntryColumn = 23;
constexpr int kLastEntryColumn = 76;

// Numbers and upper-cased names in fixed slots, plus their first bytes in a
// separate array so a scan can skip with memchr. A first byte of 0 stands for
// an empty text, which no typed key (codes above 31) starts with. The copy is
// current while the master's generation is the one it was taken at.
struct ArticleCache {
  bool valid = false;
  uint64_t generation = 0;
  std::string path;
  std::vector<uint8_t> numberLength, nameLength;
  std::vector<char> numbers, names;
  std::vector<char> numberFirst, nameFirst;
  size_t count = 0;
};

ArticleCache& cache() {
  static ArticleCache c;
  return c;
}
[[maybe_unused]] const bool registered =
    platform::RegisterProcessState("article search copy", [] { cache() = ArticleCache{}; });

void StoreEntry(ArticleCache& c, size_t i, const uint8_t* record) {
  const uint8_t numberLength = std::min<uint8_t>(record[kNumberOffset], kNumberWidth);
  const uint8_t nameLength = std::min<uint8_t>(record[kNameOffset], kNameWidth);
  c.numberLength[i] = numberLength;
  c.nameLength[i] = nameLength;
  char* number = &c.numbers[i * kNumberWidth];
  std::memcpy(number, record + kNumberOffset + 1, kNumberWidth);
  char* name = &c.names[i * kNameWidth];
  for (int k = 0; k < kNameWidth; ++k) {
    const char ch = static_cast<char>(record[kNameOffset + 1 + k]);
    name[k] = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  c.numberFirst[i] = numberLength ? number[0] : '\0';
  c.nameFirst[i] = nameLength ? name[0] : '\0';
}

void LoadCache(ArticleCache& c) {
  dos::RecordFile& file = ArticleFile();
  c.generation = ArticleGeneration();
  c.path = file.Path();
  c.count = file.IsOpen() ? static_cast<size_t>(file.Count()) : 0;
  c.numberLength.assign(c.count, 0);
  c.nameLength.assign(c.count, 0);
  c.numbers.assign(c.count * kNumberWidth, '\0');
  c.names.assign(c.count * kNameWidth, '\0');
  c.numberFirst.assign(c.count, '\0');
  c.nameFirst.assign(c.count, '\0');
  constexpr int64_t kBlock = 8192;
  std::vector<uint8_t> block;
  for (size_t first = 0; first < c.count; first += kBlock) {
    const int64_t n = std::min<int64_t>(kBlock, static_cast<int64_t>(c.count - first));
    file.ReadBlock(static_cast<int64_t>(first), n, block);
    for (int64_t k = 0; k < n; ++k)
      StoreEntry(c, first + static_cast<size_t>(k), block.data() + k * ArticleRecord::kSize);
  }
  c.valid = true;
}

// Every write to the master goes through common/articles and moves its
// generation on. The path and count also catch a file opened past it.
bool IsCurrent(const ArticleCache& c) {
  const dos::RecordFile& file = ArticleFile();
  return c.valid && c.generation == ArticleGeneration() && file.IsOpen() && c.path == file.Path() &&
         static_cast<int64_t>(c.count) == file.Count();
}

ArticleCache& CurrentCache() {
  ArticleCache& c = cache();
  if (!IsCurrent(c)) LoadCache(c);
  return c;
}

long FirstMatch(const ArticleCache& c, std::string_view key, bool byNumber) {
  if (c.count == 0) return -1;
  if (key.empty()) return 0;
  const size_t width = byNumber ? kNumberWidth : kNameWidth;
  if (key.size() > width) return -1;
  const std::vector<char>& firsts = byNumber ? c.numberFirst : c.nameFirst;
  const std::vector<uint8_t>& lengths = byNumber ? c.numberLength : c.nameLength;
  const char* texts = byNumber ? c.numbers.data() : c.names.data();
  const char* begin = firsts.data();
  const char* end = begin + c.count;
  for (const char* p = begin; p < end;) {
    p = static_cast<const char*>(std::memchr(p, key[0], static_cast<size_t>(end - p)));
    if (!p) break;
    const size_t i = static_cast<size_t>(p - begin);
    if (lengths[i] >= key.size() && std::memcmp(texts + i * width, key.data(), key.size()) == 0)
      return static_cast<long>(i);
    ++p;
  }
  return -1;
}

void MessageRow(int textColour) {
  platform::GotoXY(1, 7);
  platform::TextBackground(platform::Magenta);
  platform::TextColor(textColour);
  platform::ClrEol();
}

int EntryCursorColumn() {
  const size_t length = session().entry.size();
  return static_cast<int>(std::min<size_t>(kEntryColumn + length, kLastEntryColumn));
}

// Only the part of the entry that fits the line is drawn; the text itself keeps every character.
void WriteEntryText() {
  const Settings& s = settings();
  platform::TextBackground(s.colourWork);
  platform::TextColor(s.colourInput);
  platform::GotoXY(kEntryColumn, 8);
  platform::Write(std::string_view(session().entry).substr(0, kLastEntryColumn - kEntryColumn + 1));
  platform::GotoXY(EntryCursorColumn(), 8);
}

// Prompt and entry text as the key loop draws them, the cursor back at its column.
void RedrawEntryLine() {
  DrawEntryLine();
  platform::GotoXY(EntryCursorColumn(), 8);
}

void ShowCompletionHint(const std::string& hint) {
  const Settings& s = settings();
  platform::TextBackground(s.colourWork);
  platform::GotoXY(kEntryColumn, 8);
  platform::Write(std::string(37, ' '));
  platform::TextColor(s.colourHint);
  platform::GotoXY(kEntryColumn, 8);
  platform::Write(std::string_view(hint).substr(0, kLastEntryColumn - kEntryColumn + 1));
  WriteEntryText();
}

// The hint starts with "#" exactly when the typed text does, so that it lines
// up under what was typed whichever kind of search "#" chose.
void ShowFound(const ArticleRecord& a, bool byNumber, bool hash) {
  MessageRow(platform::Black);
  platform::Write(a.name + " (Art.Nr.:" + a.number + ")");
  ShowAmountLarge(a.price);
  ShowCompletionHint((hash ? "#" : "") + (byNumber ? a.number : a.name));
}

// "#KD" and a customer number: a customer search, never an article.
bool IsCustomerEntry(std::string_view text) { return text.starts_with("#KD"); }

void ShowNotFound(bool byNumber) {
  ShowAmountLarge(0);
  MessageRow(byNumber ? platform::Black : platform::White);
  platform::Write(byNumber ? "Artikelnummer unbekannt. Bitte Eingabe \x81" "berpr\x81" "fen!"
                           : "Artikel unbekannt. Bitte Eingabe \x81" "berpr\x81" "fen!");
  RedrawEntryLine();
}

}  // namespace

long SearchArticleIndex(std::string_view key, bool byNumber) {
  if (byNumber) return FirstMatch(CurrentCache(), key, true);
  return FirstMatch(CurrentCache(), UpperText(key), false);
}

uint64_t CurrentArticleGeneration() {
  CurrentCache();
  return ArticleGeneration();
}

void NoteArticleWritten(uint64_t before) {
  ArticleCache& c = cache();
  if (c.valid && c.generation == before) c.generation = ArticleGeneration();
}

void NoteArticlePromoted(int index, uint64_t before) {
  ArticleCache& c = cache();
  if (ArticleGeneration() == before) return;  // nothing moved
  if (!c.valid || c.generation != before || index <= 0 || static_cast<size_t>(index) >= c.count) {
    c.valid = false;
    return;
  }
  const size_t i = static_cast<size_t>(index);
  auto toFront = [i](auto& v, size_t width) {
    std::rotate(v.begin(), v.begin() + static_cast<long>(i * width),
                v.begin() + static_cast<long>((i + 1) * width));
  };
  toFront(c.numberLength, 1);
  toFront(c.nameLength, 1);
  toFront(c.numbers, kNumberWidth);
  toFront(c.names, kNameWidth);
  toFront(c.numberFirst, 1);
  toFront(c.nameFirst, 1);
  c.path = ArticleFile().Path();
  c.generation = ArticleGeneration();
}

void SearchArticle(const std::string& text) {
  SessionState& st = session();
  // Before the customer search too: an article found while "#K" was typed
  // must not be sold by the Enter of a customer entry.
  st.foundNumber.clear();
  if (IsCustomerEntry(text)) {
    SearchCustomer(text.substr(3));
    return;
  }
  const bool hash = !text.empty() && text[0] == '#';
  const bool byNumber = settings().barcodemodus ? !hash : hash;
  const std::string_view key = hash ? std::string_view(text).substr(1) : std::string_view(text);
  const long index = SearchArticleIndex(key, byNumber);
  if (index < 0) {
    ShowNotFound(byNumber);
    return;
  }
  const ArticleRecord a = ReadArticle(index);
  ShowFound(a, byNumber, hash);
  st.currentArticle = a;
  st.currentArticleIndex = static_cast<int>(index);
  st.foundNumber = a.number;
}

void AcceptArticle() {
  SessionState& st = session();
  if (!settings().livesuche) SearchArticle(st.entry);
  if (IsCustomerEntry(st.entry)) return;  // the customer search has shown its result
  if (st.foundNumber.empty()) {
    ShowAmountLarge(0);
    MessageRow(platform::Black);
    platform::Write("Produkt nicht gefunden!");
    RedrawEntryLine();
    return;
  }
  const ArticleRecord& a = st.currentArticle;
  st.pendingLine = BasketRecord{};
  st.pendingLine.name = a.name;
  st.pendingLine.orderNumber = a.orderNumber;
  st.pendingLine.unitPrice = st.mode == ModeSale ? a.price : a.purchasePrice;
  st.pendingLine.vatRate = a.vatRate;
  if (st.mode == ModePriceEditor) {
    st.priceEditing = true;
    platform::GotoXY(58, 7);
    platform::TextBackground(platform::Magenta);
    platform::TextColor(platform::White);
    platform::Write("Neuer Preis:     ");
  }
  if (st.mode == ModeSale)
    AddArticleToBasket();
  else
    HandleModeArticle();
  if (st.mode != ModeGoodsReceipt) ShowBasket();
  st.foundNumber.clear();
}

namespace {
CustomerSearchHook& customerSearch() {
  static CustomerSearchHook hook = nullptr;
  return hook;
}
[[maybe_unused]] const bool customerSearchRegistered =
    platform::RegisterProcessState("customer search hook", [] { customerSearch() = nullptr; });
}  // namespace

void SetCustomerSearch(CustomerSearchHook hook) { customerSearch() = hook; }

void SearchCustomer(const std::string& text) {
  if (customerSearch())
    customerSearch()(text);
  else
    FindCustomerByNumber(text);
}

}  // namespace verkado
