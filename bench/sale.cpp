// The sale's hot paths - live search, one sold line with promotion, checkout
// of a 20-line basket with booking files - each beside its physical limit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "common/articles.h"
#include "common/basket.h"
#include "common/log.h"
#include "common/record_scan.h"
#include "common/records.h"
#include "common/settings.h"
#include "common/users.h"
#include "journal/journal_file.h"
#include "platform/console.h"
#include "platform/sound.h"
#include "pos/article_search.h"
#include "pos/basket_view.h"
#include "pos/checkout.h"
#include "pos/main_loop.h"
#include "pos/session.h"

namespace {

constexpr size_t kStockOffset = 55;

// Every article gets stock, so any of them can be sold again and again.
void GiveEveryArticleStock(const std::string& dir) {
  const std::string path = dir + "/ABASE.SDB";
  std::vector<char> bytes(static_cast<size_t>(std::filesystem::file_size(path)));
  std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  for (size_t at = kStockOffset; at + 1 < bytes.size(); at += verkado::ArticleRecord::kSize) {
    bytes[at] = static_cast<char>(0x10);  // 10000 pieces, little-endian
    bytes[at + 1] = static_cast<char>(0x27);
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A shop directory with `count` articles, the till's held files open, a user
// logged in and the headless console in the work window.
void MakeShop(const std::string& name, int64_t count) {
  verkado::CloseEventLog();
  const std::string dir = benchdata::MakeShopDir(name);
  benchdata::WriteArticles(dir, count);
  GiveEveryArticleStock(dir);
  std::filesystem::current_path(dir);
  verkado::settings() = verkado::Settings{};
  verkado::ApplyColourScheme(verkado::settings());
  verkado::session() = verkado::SessionState{};
  verkado::session().currentUserName = "Anna";
  verkado::session().currentUserNumber = "0007";
  verkado::session().userActive = true;
  verkado::OpenEventLog();
  bool created = false;
  verkado::OpenUserFile(created);
  platform::headless::Reset();
  platform::headless::SetIdlePollLimit(1000000000L);
  // The key clicks of the dialogues belong to the cashier's keystrokes, not
  // to the work measured here: tones are recorded, not played.
  platform::testsound::Record(true);
  platform::Window(2, 2, 77, 23);
}

// The disk's part of that limit: the master's bytes written to a new file,
// flushed, renamed over the old one and the directory flushed, as the
// promotion must do to survive a crash; false when a step failed.
bool WriteAndFlushMaster(const std::string& dir, const std::vector<char>& bytes) {
  const std::string scratch = dir + "/scratch", target = dir + "/master";
  const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                  ::fsync(fd) == 0 && ::close(fd) == 0 && ::rename(scratch.c_str(), target.c_str()) == 0;
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  const bool synced = dirFd >= 0 && ::fsync(dirFd) == 0;
  if (dirFd >= 0) ::close(dirFd);
  return ok && synced;
}

// Mean seconds of `runs` runs of `step`.
template <class Step> double MeanSeconds(int runs, Step step) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / runs;
}

// The limit of the checkout: appending what it appends (20 cash-book records
// of 110 bytes, 20 lines of about 70 bytes to each booking file, one turnover
// record) to four files and flushing each of them once.
struct FourFiles {
  std::vector<int> fds;
  explicit FourFiles(const std::string& dir) {
    for (int f = 0; f < 4; ++f)
      fds.push_back(::open((dir + "/f" + std::to_string(f)).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644));
  }
  ~FourFiles() {
    for (int fd : fds) ::close(fd);
  }
  bool AppendAndFlush() const {
    static const size_t sizes[] = {20 * 110, 20 * 70, 20 * 70, 40};
    static const std::vector<char> bytes(20 * 110, 'x');
    bool ok = true;
    for (int f = 0; f < 4; ++f) ok = ok && ::write(fds[f], bytes.data(), sizes[f]) >= 0 && ::fsync(fds[f]) == 0;
    return ok;
  }
};

// The flushes a sale of 20 lines truly needs, in its order and with its
// sizes (common/INVARIANTS.md, rules 4 and 14 to 19): the sale journal made
// afresh with the plan and its end mark (about 17.7 kB), flushed, its
// directory flushed; the bookings appended to the cash book and flushed; the
// fiscal journal's entry, the daily and the monthly booking file, each
// appended and flushed; the journal deleted and the directory flushed. Each
// of these waits for the one before it.
struct SaleFlushes {
  std::string dir;
  std::vector<int> fds;  // cash book, fiscal journal, daily and monthly booking file
  explicit SaleFlushes(const std::string& d) : dir(d) {
    for (const char* name : {"cash", "fiscal", "daily", "monthly"})
      fds.push_back(::open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644));
  }
  ~SaleFlushes() {
    for (int fd : fds) ::close(fd);
  }
  bool Run() const {
    static const std::vector<char> bytes(20000, 'x');
    const auto put = [&](int fd, size_t size) {
      return fd >= 0 && ::write(fd, bytes.data(), size) == static_cast<ssize_t>(size) && ::fsync(fd) == 0;
    };
    const std::string journal = dir + "/journal";
    const int j = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND, 0644);
    const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    bool ok = put(j, 17740) && d >= 0 && ::fsync(d) == 0;
    ok = ok && put(fds[0], 20 * 110) && put(fds[1], 2320) && put(fds[2], 1366) && put(fds[3], 1366);
    if (j >= 0) ::close(j);
    ok = ::unlink(journal.c_str()) == 0 && ok && ::fsync(d) == 0;
    if (d >= 0) ::close(d);
    return ok;
  }
};

// The limit of the search: copying the names a scan would compare (30 bytes
// per article), best of a few copies, in seconds.
double CopyNamesSeconds(int64_t count) {
  std::vector<char> from(static_cast<size_t>(count) * 30, 'A'), to(from.size());
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// One key of the live search that matches nothing, beside copying the names.
// The limit is 0.1 of the copy at 100,000 articles and 0.02 at 1,000,000.
void BM_SearchNoMatch(benchmark::State& state) {
  MakeShop("sale-search", state.range(0));
  verkado::session().entry = "Artikel X";  // shares its first letters with every name
  verkado::PrepareArticleSearch();  // the index, not the scan that answers while it is built
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) verkado::SearchArticle(verkado::session().entry);
  const double perKey = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                        static_cast<double>(state.iterations());
  const double copy = CopyNamesSeconds(state.range(0));
  state.counters["articles"] = static_cast<double>(state.range(0));
  state.counters["copy_us"] = copy * 1e6;
  state.counters["ratio_to_copy"] = perKey / copy;
  state.counters["limit"] = state.range(0) >= 1000000 ? 0.02 : 0.1;
}
BENCHMARK(BM_SearchNoMatch)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Building the index from the open master (as at the till's start) beside
// reading the master's bytes in the same blocks; the limit is 3.
void BM_SearchIndexBuild(benchmark::State& state) {
  MakeShop("sale-index", state.range(0));
  double build = 0;
  for (auto _ : state) {
    state.PauseTiming();
    verkado::ArticleRecord a = verkado::ReadArticle(0);
    verkado::WriteArticle(0, a);  // a new generation: the index is stale
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    verkado::PrepareArticleSearch();
    build += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  double read = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    size_t bytes = 0;
    verkado::ForEachBlock(verkado::ArticleFile(), 0, verkado::ArticleCount(),
                          [&](int64_t, std::span<const uint8_t> block) { bytes += block.size(); });
    benchmark::DoNotOptimize(bytes);
    read = std::min(read, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["read_ms"] = read * 1e3;
  state.counters["ratio_to_read"] = build / static_cast<double>(state.iterations()) / read;
  state.counters["limit"] = 3;
}
BENCHMARK(BM_SearchIndexBuild)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One sold line with optimierung on: the last key's search, Enter, quantity 1
// without asking, stock written, the article moved from the last place to
// the front (the whole master rewritten and flushed), the line stored and the
// basket shown. The basket is fresh for every line.
void BM_SoldLineWithPromotion(benchmark::State& state) {
  const int64_t count = state.range(0);
  MakeShop("sale-line", count);
  verkado::Settings& s = verkado::settings();
  s.optimierung = true;
  s.barcodeautoeinzel = true;
  s.rabatt = false;
  s.warenwirtschaft = true;
  const auto t0 = std::chrono::steady_clock::now();  // the paused set-up is small beside a sold line
  for (auto _ : state) {
    state.PauseTiming();
    verkado::StartBasket();
    const std::string entry = "#" + verkado::ReadArticle(count - 1).number;
    state.ResumeTiming();
    verkado::SearchArticle(entry);
    verkado::AcceptArticle();
    state.PauseTiming();
    const bool sold = verkado::ReadArticle(0).number == entry.substr(1);
    verkado::DiscardBasket();
    state.ResumeTiming();
    if (!sold) {
      state.SkipWithError("the line was not sold");
      break;
    }
  }
  state.counters["articles"] = static_cast<double>(count);
  const double perLine = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                         static_cast<double>(state.iterations());
  const std::string dir = benchdata::MakeShopDir("sale-line-limit");
  const std::vector<char> bytes(static_cast<size_t>(count) * verkado::ArticleRecord::kSize, 'A');
  const double flush = MeanSeconds(5, [&] { WriteAndFlushMaster(dir, bytes); });
  state.counters["write_flush_ms"] = flush * 1e3;
  state.counters["ratio_to_write_flush"] = perLine / flush;
  state.counters["limit"] = 1.5;
}
BENCHMARK(BM_SoldLineWithPromotion)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A scanner's 13-digit bar code arriving in one burst, each digit clicked on
// a speaker, live search after every digit; the last article of the master
// carries the code, the other numbers share its first seven digits. Arg 1 = 0:
// the digits and a Tab, up to the article shown on the message row; 1: the
// automatic Enter after the 13th digit sells it (the basket written and
// flushed).
void BM_BarcodeBurst(benchmark::State& state) {
  const int64_t count = state.range(0);
  const bool sell = state.range(1) != 0;
  MakeShop("sale-barcode", count);
  verkado::Settings& s = verkado::settings();
  s.barcodemodus = true;
  s.barcodeautoreturn = sell ? 13 : 0;
  s.barcodeautoeinzel = true;
  s.livesuche = true;
  s.rabatt = false;
  s.optimierung = false;
  s.warenwirtschaft = true;
  const std::string code = "4001234567890";
  verkado::ArticleRecord target = verkado::ReadArticle(count - 1);
  target.number = code;
  verkado::WriteArticle(count - 1, target);
  platform::testsound::Record(false);
  for (auto _ : state) {
    state.PauseTiming();
    verkado::StartBasket();
    platform::testsound::UseFakeSpeaker(true);  // clicks take the speaker's timed path
    platform::headless::PushKeys(sell ? code : code + "\t");
    state.ResumeTiming();
    verkado::InputCycle();
    state.PauseTiming();
    const bool sold = verkado::BasketCount() == 1;
    // Sold: the basket shows it; else the message row of the live search.
    const bool shown = sold ? verkado::ReadBasketLine(0).name == target.name
                            : platform::RowText(8).find(target.name) != std::string::npos;
    verkado::DiscardBasket();
    state.ResumeTiming();
    if (!shown || sold != sell) {
      state.SkipWithError("the article was not shown (or not sold)");
      break;
    }
  }
  platform::testsound::UseFakeSpeaker(false);
  state.counters["articles"] = static_cast<double>(count);
}
BENCHMARK(BM_BarcodeBurst)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

// The memory part of the sold line's limit: copying the master's bytes once.
void BM_CopyMaster(benchmark::State& state) {
  std::vector<char> from(static_cast<size_t>(state.range(0)) * verkado::ArticleRecord::kSize, 'A'),
      to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_CopyMaster)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The disk's part of the sold line's limit.
void BM_WriteAndFlushMaster(benchmark::State& state) {
  const std::string dir = benchdata::MakeShopDir("sale-flush-master");
  const std::vector<char> bytes(static_cast<size_t>(state.range(0)) * verkado::ArticleRecord::kSize, 'A');
  for (auto _ : state)
    if (!WriteAndFlushMaster(dir, bytes)) state.SkipWithError("write");
}
BENCHMARK(BM_WriteAndFlushMaster)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

verkado::BasketRecord Line(int i) {
  verkado::BasketRecord b;
  b.name = "Artikel " + std::to_string(i);
  b.name.resize(30, ' ');
  b.unitPrice = 1.5 + i;
  b.quantity = 2;
  b.vatRate = i % 2 ? 7 : 16;
  b.lineTotal = b.unitPrice * 2;
  return b;
}

// A sale entry of 20 bookings, as large as the checkout's own.
verkado::journal::EntryInput SaleEntryLike() {
  verkado::journal::Data data{{"bon", "0703050915072000"}, {"waehrung", "DM"}, {"summe", "250"}, {"rabatt", "0"},
                              {"zahlbetrag", "250"}, {"bezahlt", "250"}, {"rueckgeld", "0"},
                              {"datum", "15.07.2000"}, {"zeit", "09:05"}};
  for (int i = 0; i < 20; ++i)
    data.emplace_back("b", verkado::journal::JoinParts({"00000041/2000", "", "Artikel " + std::to_string(i), "2",
                                                        "2.5", "5", i % 2 ? "7" : "16"}));
  return verkado::journal::NewEntry("VERKAUF", "Anna", std::move(data));
}

// Checkout of a 20-line sale: no discount dialogue, exact payment, cash book,
// daily and monthly booking files, turnover, the receipt printed to a file.
void BM_Checkout20Lines(benchmark::State& state) {
  MakeShop("sale-checkout", 1000);
  const std::string printer = std::filesystem::current_path() / "printer.out";
  ::setenv("VERKADO_LPT1", printer.c_str(), 1);
  verkado::Settings& s = verkado::settings();
  s.abschluss = true;
  s.rabatt = false;
  s.druckfunktion = true;
  double checkout = 0, journal = 0;
  for (auto _ : state) {
    state.PauseTiming();
    verkado::StartBasket();
    for (int i = 0; i < 20; ++i) verkado::InsertBasketLine(Line(i));
    verkado::session().basketNotEmpty = true;
    verkado::ShowBasket();
    platform::headless::PushKeys("\rx");  // exact payment; a key ends the change display
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    verkado::Checkout();
    const auto t1 = std::chrono::steady_clock::now();
    state.PauseTiming();
    // The journal's share, measured apart: the same entry once more through
    // the same routine (read the end, hash, append, flush).
    const auto t2 = std::chrono::steady_clock::now();
    verkado::journal::AppendEntry(SaleEntryLike());
    const auto t3 = std::chrono::steady_clock::now();
    checkout += std::chrono::duration<double>(t1 - t0).count();
    journal += std::chrono::duration<double>(t3 - t2).count();
    platform::ReadKey();
    platform::testsound::Clear();
    verkado::DiscardBasket();
    state.ResumeTiming();
  }
  ::unsetenv("VERKADO_LPT1");
  // The checkout without its journal entry is the checkout less that share.
  state.counters["journal_ms"] = 1000 * journal / static_cast<double>(state.iterations());
  state.counters["ratio_to_no_journal"] = checkout / (checkout - journal);
  const double perSale = checkout / static_cast<double>(state.iterations());
  const FourFiles files(benchdata::MakeShopDir("sale-checkout-limit"));
  const double appends = MeanSeconds(20, [&] { files.AppendAndFlush(); });
  state.counters["appends_ms"] = appends * 1e3;
  state.counters["ratio_to_appends"] = perSale / appends;
  // The limit of 2 is for the ratio to the sale's own flushes.
  const SaleFlushes flushes(benchdata::MakeShopDir("sale-checkout-flushes"));
  const double saleFlushes = MeanSeconds(20, [&] { flushes.Run(); });
  state.counters["sale_flushes_ms"] = saleFlushes * 1e3;
  state.counters["ratio_to_sale_flushes"] = perSale / saleFlushes;
  state.counters["limit"] = 2;
}
BENCHMARK(BM_Checkout20Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AppendAndFlushFourFiles(benchmark::State& state) {
  const FourFiles files(benchdata::MakeShopDir("sale-flush"));
  for (auto _ : state)
    if (!files.AppendAndFlush()) state.SkipWithError("write");
}
BENCHMARK(BM_AppendAndFlushFourFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
