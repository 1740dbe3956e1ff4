// The customer file: numbering, the sort by last name, purchases and the
// partner data of a sale.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <chrono>
#include <random>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "common/customers.h"
#include "platform/clock.h"
#include "tests/support/temp_dir.h"

namespace verkado {
namespace {

using testing::TempDir;

// Every field except the number and the names is fixed, so a customer can be rebuilt from its
// number alone; the kill test does this with NameOf and compares the bytes.
CustomerRecord Customer(int32_t number, std::string lastName, std::string firstName = "Hans") {
  CustomerRecord c;
  c.number = number;
  c.salutation = "Herr";
  c.firstName = std::move(firstName);
  c.lastName = std::move(lastName);
  c.street = "Hauptstrasse 1";
  c.postcode = "12345";
  c.city = "Musterstadt";
  return c;
}

// Creates kunden.sdb at the customer record size and appends the records unsorted, in the order
// given; the returned handle stays open, and an empty list only creates the file.
dos::RecordFile CustomerFileWith(const std::vector<CustomerRecord>& records) {
  dos::RecordFile f;
  EXPECT_TRUE(f.Create("kunden.sdb", CustomerRecord::kSize));
  for (const CustomerRecord& r : records) AppendCustomer(r, f);
  return f;
}

std::vector<std::string> LastNames(dos::RecordFile& f) {
  std::vector<std::string> names;
  for (int64_t i = 0; i < f.Count(); ++i) names.push_back(ReadCustomer(i, f).lastName);
  return names;
}

// The next number is one above the highest stored number but at least 1001, in any order: {1500,
// 12} gives 1501, {12}, {-5} or an empty file give 1001, and {1001, 1003, 1002} gives 1004.
TEST(Customers, NextNumberStartsAbove1000) {
  TempDir shop;
  const struct { std::vector<int32_t> numbers; int32_t next; } cases[] = {
      {{}, 1001}, {{1500, 12}, 1501}, {{12}, 1001}, {{1001, 1003, 1002}, 1004}, {{-5}, 1001}};
  for (const auto& c : cases) {
    std::vector<CustomerRecord> records;
    for (int32_t n : c.numbers) records.push_back(Customer(n, "X"));
    dos::RecordFile f = CustomerFileWith(records);
    EXPECT_EQ(NextCustomerNumber(f), c.next) << c.numbers.size();
  }
}

// Adam, appended last, must move to the front, and number 1003 at index 0 shows the whole record
// moved with its name; KUNDEN.TMP must be gone after the sort.
TEST(Customers, ANewCustomerIsSortedIntoPlace) {
  TempDir shop;
  dos::RecordFile f = CustomerFileWith({Customer(1001, "Meier"), Customer(1002, "Schulz")});
  AppendCustomer(Customer(1003, "Adam"), f);
  ASSERT_TRUE(SortCustomersByName(f));
  EXPECT_EQ(LastNames(f), (std::vector<std::string>{"Adam", "Meier", "Schulz"}));
  EXPECT_EQ(ReadCustomer(0, f).number, 1003);
  EXPECT_FALSE(std::filesystem::exists("KUNDEN.TMP"));
  // The held handle works on the sorted file.
  AppendCustomer(Customer(1004, "Zander"), f);
  EXPECT_EQ(f.Count(), 4);
}

// The pairwise exchange over the file, done on raw records: the reference order.
std::vector<std::string> ExchangeSorted(std::vector<std::string> records) {
  // The key is the text from offset 32, as long as the length byte at offset 31 says but at most
  // 20 bytes. A length of 200 therefore takes 20 bytes, junk included. std::string compares bytes
  // as unsigned, so "meier" (0x6D) sorts after "Zander" (0x5A), and a name with byte 0x81 after
  // the M sorts after "Mueller".
  const auto name = [](const std::string& r) {
    const size_t n = std::min<size_t>(static_cast<unsigned char>(r[31]), 20);
    return r.substr(32, n);
  };
  // Passes repeat until one makes no swap, and only strictly greater neighbours swap, so equal
  // names keep their order; with fewer than two records the loop never runs.
  for (bool swapped = records.size() >= 2; swapped;) {
    swapped = false;
    for (size_t k = 0; k + 1 < records.size(); ++k) {
      if (name(records[k]) > name(records[k + 1])) {
        std::swap(records[k], records[k + 1]);
        swapped = true;
      }
    }
  }
  return records;
}

TEST(Customers, SortGivesTheExchangeOrderByteForByte) {
  TempDir shop;
  std::mt19937 random(7);
  const char* names[] = {"Meier", "meier", "M\x81ller", "Mueller", "", "Adam", "Zander", "Meie"};
  for (int round = 0; round < 10; ++round) {
    const size_t n = 1 + random() % 60;
    std::vector<std::string> records;
    std::string bytes;
    for (size_t i = 0; i < n; ++i) {
      std::string r(CustomerRecord::kSize, '\0');
      // Random bytes fill the whole record, so any byte read past a name's length, or lost when a
      // record moves, shows up when the whole file is compared.
      for (char& c : r) c = static_cast<char>(random() % 256);  // junk after every text
      const std::string name = names[random() % std::size(names)];
      // One record in five gets a length byte of 200, which is beyond the 20-byte field, so its
      // expected place depends on all 20 bytes.
      r[31] = random() % 5 == 0 ? static_cast<char>(200) : static_cast<char>(name.size());
      r.replace(32, name.size(), name);
      records.push_back(r);
      bytes += r;
    }
    testing::Spit("kunden.sdb", bytes);
    dos::RecordFile f;
    ASSERT_TRUE(f.Open("kunden.sdb", CustomerRecord::kSize));
    ASSERT_TRUE(SortCustomersByName(f));
    std::string expected;
    for (const std::string& r : ExchangeSorted(records)) expected += r;
    EXPECT_EQ(testing::Slurp("kunden.sdb"), expected) << "round " << round;
  }
}

// Adding gives the order of appending and the exchange, whether the file was
// sorted (one insertion) or not (a whole sort), and says where the new record went.
TEST(Customers, AddingGivesTheExchangeOrderAndTheNewPosition) {
  TempDir shop;
  std::mt19937 random(11);
  const char* names[] = {"Meier", "M\x81ller", "", "Adam", "Zander", "Meie"};
  for (int round = 0; round < 40; ++round) {
    const size_t n = random() % 30;
    std::vector<std::string> records;
    for (size_t i = 0; i < n; ++i) {
      std::string r(CustomerRecord::kSize, '\0');
      for (char& c : r) c = static_cast<char>(random() % 256);
      const std::string name = names[random() % std::size(names)];
      r[31] = static_cast<char>(name.size());
      r.replace(32, name.size(), name);
      records.push_back(r);
    }
    // Even rounds start from a file in exchange order and odd rounds from an unsorted one; n may
    // be 0, so an empty file is covered too.
    if (round % 2 == 0) records = ExchangeSorted(records);  // half of them sorted already
    std::string bytes;
    for (const std::string& r : records) bytes += r;
    testing::Spit("kunden.sdb", bytes);
    dos::RecordFile f;
    ASSERT_TRUE(f.Open("kunden.sdb", CustomerRecord::kSize));
    // The new name comes from the same list and often equals a stored name; because it is appended
    // last and the exchange is stable, it is expected after all equal names.
    const CustomerRecord fresh = Customer(5000 + round, names[random() % std::size(names)]);
    const auto encoded = Encode(fresh);
    records.emplace_back(encoded.begin(), encoded.end());
    const int64_t at = AddCustomerSorted(fresh, f);
    std::string expected;
    for (const std::string& r : ExchangeSorted(records)) expected += r;
    EXPECT_EQ(testing::Slurp("kunden.sdb"), expected) << "round " << round;
    EXPECT_EQ(ReadCustomer(at, f).number, fresh.number) << "round " << round;
    EXPECT_FALSE(std::filesystem::exists("KUNDEN.TMP"));
  }
}

// The same inode before and after shows the sorted file was not replaced, and the two customers
// named Adam keep their order.
TEST(Customers, ASortedFileIsNotRewritten) {
  TempDir shop;
  dos::RecordFile f = CustomerFileWith({Customer(1001, "Adam"), Customer(1002, "Adam"),
                                        Customer(1003, "Berg")});
  struct stat before {}, after {};
  ASSERT_EQ(stat(f.Path().c_str(), &before), 0);
  ASSERT_TRUE(SortCustomersByName(f));
  ASSERT_EQ(stat(f.Path().c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(ReadCustomer(0, f).number, 1001);  // equal names keep their order
}

// The name of customer n, so that every record can be checked after a crash.
std::string NameOf(int32_t n) { return "Name" + std::to_string((n * 7919) % 1000); }

// A child adds customers and sorts, killed at random moments: the file is
// always there, whole, each customer once and intact, and sorted except for
// the newest records whose sort was cut off.
TEST(Customers, AKilledSortLeavesAWholeFile) {
  TempDir shop;
  {
    dos::RecordFile f = CustomerFileWith({});
    for (int32_t n = 1; n <= 50; ++n) AppendCustomer(Customer(n, NameOf(n)), f);
    ASSERT_TRUE(SortCustomersByName(f));
  }
  std::mt19937 random(77);
  for (int round = 0; round < 25; ++round) {
    // The child adds 400 customers under rising numbers and ends with _exit, which runs no atexit
    // handlers; its exit status is never checked.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dos::RecordFile f;
      if (!f.Open("kunden.sdb", CustomerRecord::kSize)) _exit(2);
      for (int i = 0; i < 400; ++i) {
        const int32_t n = NextCustomerNumber(f);
        AddCustomerSorted(Customer(n, NameOf(n)), f);
      }
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_EQ(std::filesystem::file_size("KUNDEN.SDB") % CustomerRecord::kSize, 0u) << round;
    dos::RecordFile f;
    ASSERT_TRUE(f.Open("kunden.sdb", CustomerRecord::kSize));
    std::set<int32_t> seen;
    std::vector<CustomerRecord> all;
    for (int64_t i = 0; i < f.Count(); ++i) {
      const CustomerRecord c = ReadCustomer(i, f);
      // Each record must encode exactly as it would be built from its number, so no record is torn
      // or mixed, and no number may appear twice.
      EXPECT_EQ(Encode(c), Encode(Customer(c.number, NameOf(c.number)))) << round;
      EXPECT_TRUE(seen.insert(c.number).second) << "twice: " << c.number;
      all.push_back(c);
    }
    // An interrupted insertion can leave the newest records unsorted at the end. They are stripped
    // while the last one holds the highest number: numbers 7, 3, 1050, 1051 lose 1051, then 1050,
    // and stop at 3. The rest must be sorted by last name.
    const auto newest = [&] {
      return std::all_of(all.begin(), all.end() - 1,
                         [&](const CustomerRecord& c) { return c.number < all.back().number; });
    };
    while (all.size() > 1 && newest()) all.pop_back();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const auto& a, const auto& b) {
      return a.lastName < b.lastName;
    })) << round;
  }
}

// With the clock fixed on 5 July 2000, two purchases raise the count from 3 to 5 and the total
// from 100 to 119.75, and set the date. The index 1 is the file position, not the customer number,
// and index 0 stays untouched.
TEST(Customers, TwoPurchasesOnOneDay) {
  TempDir shop;
  platform::testclock::Set({2000, 7, 5, 10, 0, 0, 0});
  CustomerRecord c = Customer(1001, "Meier");
  c.totalAmount = 100;
  c.purchaseCount = 3;
  c.lastPurchase = "01.01.2000";
  dos::RecordFile f = CustomerFileWith({Customer(1000, "Adam"), c});
  RecordPurchase(1, 12.5, f);
  RecordPurchase(1, 7.25, f);
  platform::testclock::Release();
  const CustomerRecord r = ReadCustomer(1, f);
  EXPECT_EQ(r.purchaseCount, 5);
  EXPECT_NEAR(r.totalAmount, 119.75, 1e-9);
  EXPECT_EQ(r.lastPurchase, "05.07.2000");
  EXPECT_EQ(ReadCustomer(0, f).purchaseCount, 0);
}

TEST(Customers, PartnerLinesAreCutTo30) {
  CustomerRecord c = Customer(1042, "Mustermann-Schmidtbauer", "Maximilian-Alexander");
  c.salutation = "Frau";
  c.street = "Lange Strasse 123";
  c.city = "Frankfurt am Main Oder Spree";
  c.discount = 5;
  const CustomerPartner p = PartnerFromCustomer(c, 7);
  EXPECT_EQ(p.line1, "Frau");
  EXPECT_EQ(p.line2, "Maximilian-Alexander Musterman");
  EXPECT_EQ(p.line3, "Lange Strasse 123");
  EXPECT_EQ(p.line4, "12345 Frankfurt am Main Oder S");
  EXPECT_EQ(p.number, 1042);
  EXPECT_EQ(p.numberText, "1042");
  EXPECT_EQ(p.discount, 5);
  EXPECT_EQ(p.index, 7);
}

}  // namespace
}  // namespace verkado
