// Article entry: the live search on the entry line, Enter on it, and the
// index over the article master that keeps every keystroke fast.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/articles.h"
#include "common/record_fields.h"
#include "common/record_scan.h"
#include "common/records.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/texts.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process_state.h"
#include "pos/article_index.h"
#include "pos/article_search.h"
#include "pos/basket_entry.h"
#include "pos/basket_view.h"
#include "pos/customer_screens.h"
#include "pos/main_screen.h"
#include "pos/mode_articles.h"
#include "pos/session.h"

namespace verkado {
namespace {

constexpr int kNumberWidth = 15;
constexpr int kNameWidth = 30;
constexpr size_t kNumberOffset = FieldOffset<ArticleRecord>("number");
constexpr size_t kNameOffset = FieldOffset<ArticleRecord>("name");
constexpr int kEntryColumn = 23;
constexpr int kLastEntryColumn = 76;

// The index over the master and what it was taken from: the master's
// generation (every write through common/articles moves it on), its path and
// count, and the file's stamp, which also shows writes by another program
// (setup's imports and edits) and a file replaced under its name.
struct ArticleCache {
  bool valid = false;
  uint64_t generation = 0;
  std::string path;
  dos::FileStamp stamp;
  ArticleIndex index;
};

ArticleCache& cache() {
  static ArticleCache c;
  return c;
}
[[maybe_unused]] const bool registered =
    platform::RegisterProcessState("article search index", [] { cache() = ArticleCache{}; });

void StoreKeys(ArticleIndex& index, size_t id, const uint8_t* record) {
  const size_t numberLength = std::min<size_t>(record[kNumberOffset], kNumberWidth);
  const size_t nameLength = std::min<size_t>(record[kNameOffset], kNameWidth);
  SetKey(index.numbers, id, reinterpret_cast<const char*>(record + kNumberOffset + 1), numberLength);
  char name[kNameWidth];
  for (size_t k = 0; k < nameLength; ++k) {
    const char ch = static_cast<char>(record[kNameOffset + 1 + k]);
    name[k] = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  SetKey(index.names, id, name, nameLength);
}

void LoadCache(ArticleCache& c) {
  dos::RecordFile& file = ArticleFile();
  c.valid = false;
  c.generation = ArticleGeneration();
  c.path = file.Path();
  c.stamp = dos::StampOf(c.path);
  ArticleIndex& index = c.index;
  index.count = file.IsOpen() ? static_cast<size_t>(file.Count()) : 0;
  StartKeys(index.numbers, kNumberWidth, index.count);
  StartKeys(index.names, kNameWidth, index.count);
  ForEachRecord(file, 0, static_cast<int64_t>(index.count), [&](int64_t id, Bytes record) {
    StoreKeys(index, static_cast<size_t>(id), record.data());
  });
  FinishIndex(index);
  c.valid = true;
}

// The stamp holds the size, so it also stands for the record count: one
// system call per key.
bool IsCurrent(const ArticleCache& c) {
  const dos::RecordFile& file = ArticleFile();
  return c.valid && c.generation == ArticleGeneration() && file.IsOpen() && c.path == file.Path() &&
         c.stamp == dos::StampOf(c.path);
}

// A master replaced under its name by another program is opened again, so
// that the search and the records read after it come from the same file.
ArticleCache& CurrentCache() {
  ArticleCache& c = cache();
  if (IsCurrent(c)) return c;
  const dos::RecordFile& file = ArticleFile();
  if (c.valid && file.IsOpen() && c.path == file.Path()) {
    const dos::FileStamp now = dos::StampOf(c.path);
    if (now.inode != c.stamp.inode || now.device != c.stamp.device) OpenArticleFile();
  }
  LoadCache(c);
  return c;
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
  const ArticleCache& c = CurrentCache();
  if (byNumber) return FirstMatch(c.index, c.index.numbers, key);
  return FirstMatch(c.index, c.index.names, UpperText(key));
}

void PrepareArticleSearch() { CurrentCache(); }

uint64_t CurrentArticleGeneration() {
  CurrentCache();
  return ArticleGeneration();
}

void NoteArticleWritten(uint64_t before) {
  ArticleCache& c = cache();
  if (!c.valid || c.generation != before) return;
  c.generation = ArticleGeneration();
  c.stamp = dos::StampOf(c.path);
}

void NoteArticlePromoted(int index, uint64_t before) {
  ArticleCache& c = cache();
  if (ArticleGeneration() == before) return;  // nothing moved
  if (!c.valid || c.generation != before || index <= 0 || static_cast<size_t>(index) >= c.index.count ||
      !Promote(c.index, static_cast<size_t>(index))) {
    c.valid = false;
    return;
  }
  c.path = ArticleFile().Path();
  c.stamp = dos::StampOf(c.path);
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
