// Writes benchmark shops: articles, customers and bookings with varied,
// plausible contents, in blocks of whole records.
#include "bench/bench_data.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "common/records.h"

namespace benchdata {
namespace {

// Encodes make(i) for i from 0 below `count`, 10,000 records per write: 25,000 records give writes
// of 10,000, 10,000 and 5,000, and 0 leaves an empty file, truncated first.
template <class R, class Make> void WriteFile(const std::string& path, int64_t count, Make make) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<uint8_t> block;
  constexpr int64_t kBlock = 10000;
  for (int64_t first = 0; first < count; first += kBlock) {
    block.clear();
    for (int64_t i = first; i < std::min(count, first + kBlock); ++i) {
      const auto bytes = verkado::Encode(make(i));
      block.insert(block.end(), bytes.begin(), bytes.end());
    }
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
  }
}

// WriteUsers names user i after kSigns[i] and WriteBookings signs booking i with kSigns[i % 5], so
// each booking's sign is a user's.
const char* const kSigns[] = {"MEIER", "SCHULZ", "BECKER", "WAGNER", "KOCH"};

// Pads with spaces to `width`, or cuts a longer string to it.
std::string Padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

}  // namespace

std::string MakeShopDir(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / ("verkado-bench-" + name);
  // Removes what an earlier run left, so each call starts empty.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string KeptShopDir(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / ("verkado-bench-" + name);
  // Unlike MakeShopDir, existing contents stay.
  std::filesystem::create_directories(dir);
  return dir.string();
}

bool LargeRunsWanted() {
  const char* wanted = std::getenv("VERKADO_BENCH_LARGE");
  // Only the exact value "1" turns the large runs on.
  return wanted != nullptr && std::string_view(wanted) == "1";
}

void WriteArticles(const std::string& dir, int64_t count) {
  WriteFile<verkado::ArticleRecord>(dir + "/ABASE.SDB", count, [](int64_t i) {
    verkado::ArticleRecord a;
    a.number = std::to_string(4000000 + i);
    a.name = Padded("Artikel " + std::to_string(i), 30);
    // Every third article gets rate 7, the rest 16.
    a.vatRate = i % 3 == 0 ? 7 : 16;
    // Prices cycle over 5,000 steps: i = 1234 gives 12.34 + 0.99 = 13.33, and a purchase price of
    // 1234 / 200 = 6.17.
    a.price = static_cast<double>(i % 5000) / 100 + 0.99;
    a.stock = static_cast<int16_t>(i % 200);
    // Fifty distinct supplier ids.
    a.supplierId = std::to_string(i % 50);
    a.orderNumber = "B" + std::to_string(i);
    a.purchasePrice = static_cast<double>(i % 5000) / 200;
    return a;
  });
}

void WriteCustomers(const std::string& dir, int64_t count) {
  WriteFile<verkado::CustomerRecord>(dir + "/KUNDEN.SDB", count, [](int64_t i) {
    verkado::CustomerRecord k;
    k.number = static_cast<int32_t>(1001 + i);
    k.salutation = i % 2 == 0 ? "Herr" : "Frau";
    k.firstName = "Vorname" + std::to_string(i % 97);
    // Eight digits from 10,000,000 on: the names stay in file order up to
    // 90 million customers, as the sorted file's benchmarks need.
    k.lastName = "Name" + std::to_string(10000000 + i);
    k.city = "Stadt";
    // Months 1 to 9 only, so "0" plus one digit is always a two-digit month.
    k.birthday = "01.0" + std::to_string(1 + i % 9) + ".1970";
    k.totalAmount = static_cast<double>(i % 1000);
    return k;
  });
}

void WriteBookings(const std::string& dir, int64_t count) {
  WriteFile<verkado::CashBookRecord>(dir + "/CBASE2.SDB", count, [](int64_t i) {
    verkado::CashBookRecord c;
    // Zero-padded to eight digits: i = 42 gives "00000042/2000"; from 100,000,000 on, numbers
    // repeat.
    std::string n = std::to_string(i % 100000000);
    c.bookingNumber = std::string(8 - n.size(), '0') + n + "/2000";
    c.amount = static_cast<double>(i % 3000) / 100;
    c.vatRate = 16;
    c.quantity = 1;
    // The article's name as the master stores it, so bookings and articles match.
    c.text = Padded("Artikel " + std::to_string(i % 100000), 30);
    c.sign = kSigns[i % 5];
    c.date = "15.07.2000";
    c.time = "09:05";
    c.receiptNumber = "0703050915072000";
    return c;
  });
}

void WriteUsers(const std::string& dir) {
  // Five users numbered 0 to 4.
  WriteFile<verkado::UserRecord>(dir + "/USRDAT.SDB", 5, [](int64_t i) {
    verkado::UserRecord u;
    u.number = std::to_string(i);
    u.firstName = "Vorname";
    u.name = kSigns[i];
    u.code = "1234";
    return u;
  });
}

}  // namespace benchdata
