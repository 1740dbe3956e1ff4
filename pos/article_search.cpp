// Article entry: the live search on the entry line, Enter on it, and the
// index over the article master that keeps every keystroke fast.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <stop_token>
#include <thread>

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

constexpr size_t kNumberWidth = 15;
constexpr size_t kNameWidth = 30;
constexpr size_t kNumberOffset = FieldOffset<ArticleRecord>("number");
constexpr size_t kNameOffset = FieldOffset<ArticleRecord>("name");
constexpr int kEntryColumn = 23;
constexpr int kLastEntryColumn = 76;

// What an index is taken from: the master's generation (every write through
// common/articles moves it on), its path, and the file's stamp, which also
// shows writes by another program (setup's imports and edits) and a file
// replaced under its name. The stamp holds the size, so it also stands for
// the record count.
struct MasterState {
  uint64_t generation = 0;
  std::string path;
  dos::FileStamp stamp;
  bool operator==(const MasterState&) const = default;
};

// A build on a thread of its own, from its own handle on the master. Until
// `done`, `index` and `built` belong to the thread; `from` is the till's and
// follows the sale's own writes that keep every key.
struct IndexBuild {
  MasterState from;
  ArticleIndex index;
  bool built = false;
  std::atomic<bool> done{false};
  std::jthread thread;  // last: stopped and joined before the rest goes
};

// The index over the master, what it was taken from, and a build under way.
struct ArticleCache {
  bool valid = false;
  MasterState from;
  ArticleIndex index;
  std::unique_ptr<IndexBuild> build;
  MasterState failed;  // a build that could not read the master is not tried again until it changes
  MasterState held;    // the master as last seen, the handle's file among it
};

ArticleCache& cache() {
  static ArticleCache c;
  return c;
}
[[maybe_unused]] const bool registered =
    platform::RegisterProcessState("article search index", [] { cache() = ArticleCache{}; });

// Bytes of `word` (little-endian) from place `from` on cleared, where the
// key has `length` bytes and the word holds places [from, from + 8).
uint64_t KeepLength(uint64_t word, size_t from, size_t length) {
  if (length >= from + 8) return word;
  if (length <= from) return 0;
  return word & ((uint64_t{1} << (8 * (length - from))) - 1);
}

// 'a' to 'z' made capitals in eight bytes at once; every other byte, those
// above 127 too, stays as it is.
uint64_t UpperWord(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHigh = kOnes * 0x80;
  const uint64_t low7 = word & ~kHigh;
  const uint64_t fromA = low7 + kOnes * (0x80 - 'a');
  const uint64_t pastZ = low7 + kOnes * (0x80 - 'z' - 1);
  return word ^ ((fromA & ~pastZ & ~word & kHigh) >> 2);
}

// A key straight from the record's bytes, eight at a time; the key's bytes
// past the field's length byte are zero. The words are loaded from the
// record itself (the last one reaches past the field, into the record's
// next bytes, which the length masks or the key's width leaves out) and
// stored whole, the last one overlapping its neighbour.
template <size_t kWidth, bool kUpper>
void StoreKey(char* key, const uint8_t* field) {
  static_assert(kWidth >= 8 && std::endian::native == std::endian::little);
  constexpr size_t kWords = (kWidth + 7) / 8, kTail = kWidth % 8;
  std::array<uint64_t, kWords> words;
  const size_t length = field[0];
  for (size_t w = 0; w < kWords; ++w) {
    uint64_t word;
    std::memcpy(&word, field + 1 + 8 * w, 8);
    words[w] = KeepLength(kUpper ? UpperWord(word) : word, 8 * w, length);
  }
  for (size_t w = 0; w < kWidth / 8; ++w) std::memcpy(key + 8 * w, &words[w], 8);
  if constexpr (kTail != 0) {
    const uint64_t last = words[kWords - 2] >> (8 * kTail) | words[kWords - 1] << (8 * (8 - kTail));
    std::memcpy(key + kWidth - 8, &last, 8);
  }
}

// The last word of each key is read whole from inside the record.
static_assert(kNumberOffset + 1 + 8 * ((kNumberWidth + 7) / 8) <= ArticleRecord::kSize);
static_assert(kNameOffset + 1 + 8 * ((kNameWidth + 7) / 8) <= ArticleRecord::kSize);

void StoreKeys(ArticleIndex& index, size_t id, const uint8_t* record) {
  StoreKey<kNumberWidth, false>(KeySlot(index.numbers, id), record + kNumberOffset);
  StoreKey<kNameWidth, true>(KeySlot(index.names, id), record + kNameOffset);
}

// The index over the first `count` records of `file`; false when stopped.
bool BuildIndex(dos::RecordFile& file, size_t count, ArticleIndex& index, std::stop_token stop = {}) {
  index.count = count;
  StartKeys(index.numbers, kNumberWidth, count);
  StartKeys(index.names, kNameWidth, count);
  bool stopped = false;
  ForEachBlock(file, 0, static_cast<int64_t>(count), [&](int64_t first, std::span<const uint8_t> block) {
    for (size_t at = 0, id = static_cast<size_t>(first); at < block.size(); at += ArticleRecord::kSize, ++id)
      StoreKeys(index, id, block.data() + at);
    stopped = stop.stop_requested();
    return !stopped;
  });
  if (stopped) return false;
  FinishIndex(index);
  return !stop.stop_requested();
}

// The master as it stands. A master replaced under its name by another
// program is opened again first, so that the search and the records read
// after it come from the same file. The handle's file is known from the last
// look at the name while the generation stood still: every open of the
// master through common/articles moves the generation on.
const MasterState& MasterNow(ArticleCache& c) {
  const std::string& path = ArticleFile().Path();
  dos::FileStamp named = dos::StampOf(path);
  const bool sameFile = named.inode == c.held.stamp.inode && named.device == c.held.stamp.device;
  if (c.held.generation == ArticleGeneration() && c.held.path == path && !sameFile && named.inode != 0) {
    OpenArticleFile();
    named = dos::StampOf(ArticleFile().Path());
  }
  c.held.generation = ArticleGeneration();
  if (c.held.path != ArticleFile().Path()) c.held.path = ArticleFile().Path();  // no copy per key
  c.held.stamp = named;
  return c.held;
}

// Reads the master on a thread of its own. The stamp is taken before the
// file is opened, so a master changed after it never passes for current.
void StartBuild(ArticleCache& c, const MasterState& now) {
  dos::RecordFile own;
  if (!own.Open(now.path, ArticleRecord::kSize)) return;
  auto build = std::make_unique<IndexBuild>();
  build->from = now;
  // The stale index answers nothing more: its tables are filled again
  // instead of new memory, and the master is never held twice.
  build->index = std::move(c.index);
  c.valid = false;
  const size_t count = static_cast<size_t>(now.stamp.size) / ArticleRecord::kSize;
  IndexBuild* job = build.get();
  job->thread = std::jthread([job, count, file = std::move(own)](std::stop_token stop) mutable {
    try {
      job->built = BuildIndex(file, count, job->index, stop);
    } catch (...) {  // a master cut or unreadable meanwhile: the plain scan goes on and says so
      job->built = false;
    }
    job->done.store(true, std::memory_order_release);
  });
  c.build = std::move(build);
}

// Takes a finished build when it still fits the master; a build of a master
// that changed meanwhile is stopped and dropped, and a new one started
// (`start`). Never waits for a build.
bool Refresh(ArticleCache& c, bool start = true) {
  if (!ArticleFile().IsOpen()) return false;
  const MasterState& now = MasterNow(c);
  if (c.valid && c.from == now) return true;
  if (c.build) {
    IndexBuild& job = *c.build;
    if (!job.done.load(std::memory_order_acquire)) {
      if (!(job.from == now)) job.thread.request_stop();
      return false;
    }
    if (job.thread.joinable()) job.thread.join();  // it has finished: only its last instructions are left
    if (job.from == now) {
      if (job.built) {
        c.index = std::move(job.index);
        c.from = now;
        c.valid = true;
      } else {
        c.failed = now;
      }
    }
    c.build.reset();
    if (c.valid && c.from == now) return true;
  }
  c.valid = false;
  if (start && !(c.failed == now)) StartBuild(c, now);
  return false;
}

// The answer of the index, found without it: the first record in file order
// whose key starts with `key`, each key made exactly as the index makes it.
template <size_t kWidth, bool kUpper>
long ScanMaster(std::string_view key, size_t offset) {
  dos::RecordFile& file = ArticleFile();
  const int64_t count = file.Count();
  if (count == 0 || key.size() > kWidth) return -1;
  if (key.empty()) return 0;
  long found = -1;
  std::array<char, kWidth> stored;
  ForEachRecord(file, 0, count, [&](int64_t index, Bytes record) {
    StoreKey<kWidth, kUpper>(stored.data(), record.data() + offset);
    if (std::memcmp(stored.data(), key.data(), key.size()) != 0) return true;
    found = static_cast<long>(index);
    return false;
  });
  return found;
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
  ArticleCache& c = cache();
  if (!ArticleFile().IsOpen()) return -1;
  const std::string upper = byNumber ? std::string() : UpperText(key);
  if (Refresh(c)) return byNumber ? FirstMatch(c.index, c.index.numbers, key) : FirstMatch(c.index, c.index.names, upper);
  return byNumber ? ScanMaster<kNumberWidth, false>(key, kNumberOffset) : ScanMaster<kNameWidth, true>(upper, kNameOffset);
}

void StartArticleSearch() { Refresh(cache()); }

void PrepareArticleSearch() {
  ArticleCache& c = cache();
  if (!ArticleFile().IsOpen() || Refresh(c, false)) return;
  c.build.reset();
  const MasterState& now = MasterNow(c);
  c.valid = BuildIndex(ArticleFile(), static_cast<size_t>(now.stamp.size) / ArticleRecord::kSize, c.index);
  c.from = now;
}

void FinishArticleSearchBuild() {
  ArticleCache& c = cache();
  if (c.build && c.build->thread.joinable()) c.build->thread.join();
}

void StopArticleSearch() { cache().build.reset(); }

uint64_t CurrentArticleGeneration() {
  Refresh(cache());
  return ArticleGeneration();
}

// The write kept every key, so an index or a build taken just before it
// still holds; only what it was taken from moves on.
void NoteArticleWritten(uint64_t before) {
  ArticleCache& c = cache();
  for (MasterState* from : {c.valid ? &c.from : nullptr, c.build ? &c.build->from : nullptr}) {
    if (from == nullptr || from->generation != before) continue;
    from->generation = ArticleGeneration();
    from->stamp = dos::StampOf(from->path);
  }
}

void NoteArticlePromoted(int index, uint64_t before) {
  ArticleCache& c = cache();
  if (ArticleGeneration() == before) return;  // nothing moved
  if (!c.valid || c.from.generation != before || index <= 0 || static_cast<size_t>(index) >= c.index.count ||
      !Promote(c.index, static_cast<size_t>(index))) {
    c.valid = false;
    return;
  }
  c.from.path = ArticleFile().Path();
  c.from.stamp = dos::StampOf(c.from.path);
  c.from.generation = ArticleGeneration();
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
