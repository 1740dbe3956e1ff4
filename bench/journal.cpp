// The verifier and the DSFinV-K export over a journal of 1,000,000 sale
// entries and their cash book, each against its same-run limit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "common/records.h"
#include "journal/dsfinvk.h"
#include "journal/entry.h"
#include "journal/journal_file.h"
#include "journal/verify_report.h"
#include "platform/files.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string BookingNumber(int64_t i) {
  std::string n = std::to_string(i % 100000000);
  return std::string(8 - n.size(), '0') + n + "/2000";
}

// The journal and the cash book of `count` sales as FISKAL.TMP and CBASE2.TMP.
void WriteJournalShop(const std::string& dir, int64_t count) {
  std::ofstream journal(dir + "/FISKAL.TMP", std::ios::binary | std::ios::trunc);
  std::ofstream book(dir + "/CBASE2.TMP", std::ios::binary | std::ios::trunc);
  verkado::journal::ChainHead head;
  std::string block;
  for (int64_t i = 0; i < count; ++i) {
    verkado::CashBookRecord r;
    r.bookingNumber = BookingNumber(i);
    r.amount = 1.5 + static_cast<double>(i % 100);
    r.vatRate = i % 2 ? 7 : 16;
    r.quantity = 1;
    r.text = "Artikel " + std::to_string(i % 1000);
    r.sign = "Anna";
    r.date = "15.07.2000";
    r.time = "09:05";
    r.receiptNumber = std::to_string(1000000000000000 + i);
    const auto bytes = verkado::Encode(r);
    book.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const verkado::journal::EntryInput e{
        "2000-07-15T09:05:03", "K1", "Anna", "VERKAUF",
        {{"bon", r.receiptNumber}, {"datum", r.date}, {"zeit", r.time},
         {"b", verkado::journal::JoinParts({r.bookingNumber, "4711", r.text, "1", verkado::journal::AmountText(r.amount),
                                            verkado::journal::AmountText(r.amount), std::to_string(r.vatRate)})}}};
    std::string line = verkado::journal::MakeEntryLine(head, e);
    head = verkado::journal::HeadAfter(head, line);
    block += line;
    // About one daily close a day over the year.
    if (i % 2740 == 2739) {
      line = verkado::journal::MakeEntryLine(head, {"2000-07-15T18:00:00", "K1", "Anna", "TAGESABSCHLUSS", {}});
      head = verkado::journal::HeadAfter(head, line);
      block += line;
    }
    if (block.size() > (1 << 20)) {
      journal << block;
      block.clear();
    }
  }
  journal << block;
}

// A shop of `count` one-line sales: journal and cash book agree. Kept for
// later runs (a minute's work); both files are written under scratch names
// and renamed, the journal last, so its presence means both are whole. The
// name carries the generator's version: change it with the generator.
std::string MakeJournalShop(int64_t count) {
  const std::string dir = benchdata::KeptShopDir("journal-v1-" + std::to_string(count));
  if (std::filesystem::exists(dir + "/FISKAL.JNL") && std::filesystem::exists(dir + "/CBASE2.SDB")) return dir;
  WriteJournalShop(dir, count);
  std::filesystem::rename(dir + "/CBASE2.TMP", dir + "/CBASE2.SDB");
  std::filesystem::rename(dir + "/FISKAL.TMP", dir + "/FISKAL.JNL");
  return dir;
}

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The whole check (chain, sequence, every booking against its entry) per
// iteration; the limit is reading both files into memory in the same run.
void BM_VerifyMillionEntries(benchmark::State& state) {
  const std::string dir = MakeJournalShop(state.range(0));
  const std::string old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  double verify = 0, read = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::ostringstream out;
    const int code = verkado::journal::VerifyShop(false, {}, out);
    const auto t1 = Clock::now();
    const size_t bytes = ReadAll("FISKAL.JNL").size() + ReadAll("CBASE2.SDB").size();
    const auto t2 = Clock::now();
    if (code != 0) state.SkipWithError("the shop does not agree");
    benchmark::DoNotOptimize(bytes);
    verify += std::chrono::duration<double>(t1 - t0).count();
    read += std::chrono::duration<double>(t2 - t1).count();
  }
  std::filesystem::current_path(old);
  state.counters["verify_s"] = verify / static_cast<double>(state.iterations());
  state.counters["read_s"] = read / static_cast<double>(state.iterations());
  state.counters["ratio"] = verify / read;
}
BENCHMARK(BM_VerifyMillionEntries)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The DSFinV-K export of a year of 1,000,000 bookings (read, convert, write
// all files); the limit is reading the journal and writing as many bytes.
void BM_ExportMillionBookings(benchmark::State& state) {
  const std::string dir = MakeJournalShop(state.range(0));
  const std::string old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  double work = 0, limit = 0;
  verkado::journal::ExportSettings settings;
  settings.from = "2000-01-01";
  settings.to = "2000-12-31";
  for (auto _ : state) {
    const auto t0 = Clock::now();
    verkado::journal::ExportResult r;
    std::string error;
    if (!verkado::journal::WriteDsfinvkExport(settings, "export", r, error)) state.SkipWithError(error.c_str());
    const auto t1 = Clock::now();
    size_t written = 0;
    for (const auto& [name, content] : r.files) written += content.size();
    const std::string journal = ReadAll("FISKAL.JNL");
    std::ofstream("copy.bin", std::ios::binary | std::ios::trunc) << std::string(written, 'x');
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(journal.size());
    work += std::chrono::duration<double>(t1 - t0).count();
    limit += std::chrono::duration<double>(t2 - t1).count();
    state.counters["closings"] = r.closings;
  }
  std::filesystem::current_path(old);
  state.counters["export_s"] = work / static_cast<double>(state.iterations());
  state.counters["limit_s"] = limit / static_cast<double>(state.iterations());
  state.counters["ratio"] = work / limit;
}
BENCHMARK(BM_ExportMillionBookings)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
