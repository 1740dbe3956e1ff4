// The write paths of the shared files, each as a small shop state before the
// write, the write itself and the handles it holds, for the fault tests.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/articles.h"
#include "common/basket.h"
#include "common/cashbook.h"
#include "common/config.h"
#include "common/customers.h"
#include "common/messages.h"
#include "common/rewrite.h"
#include "common/suppliers.h"
#include "journal/journal_file.h"
#include "platform/clock.h"
#include "tests/support/book_sale.h"
#include "tests/support/temp_dir.h"

namespace verkado::faults_test {

// A file's bytes, or nullopt when it is missing.
using FileState = std::optional<std::string>;

// Only a regular file has contents. A missing name or a directory gives nullopt, and an existing
// empty file gives "", which is a different value; IsOld in the fault test treats the two as the
// same.
inline FileState Contents(const std::string& name) {
  if (!std::filesystem::is_regular_file(name)) return std::nullopt;
  return testing::Slurp(name);
}

// One write path under test. BuildShop lays out `files`, sets the mode of `watched` and calls
// `open`; the fault tests then call `run` and compare `watched` with its states before and after a
// run without faults.
struct WritePath {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;  // the shop before the write
  // The file the fault tests read back after every cut or failure.
  std::string watched;                                      // whole old or whole new
  // When non-empty, the fault tests expect no file of this name to be left after a failed write.
  // When empty, a failed flush may leave the new contents in the file.
  std::string scratch;                                      // "" for writes in place
  // BuildShop calls this last, so the handles open on the freshly written files.
  std::function<void()> open;                               // takes the handles the write needs
  // A dos::IoError thrown from here also counts as a reported failure in ReportsFailure.
  std::function<bool()> run;                                // false: failure reported
  // BuildShop applies this mode only when `watched` already exists. After a run, the fault tests
  // expect the same mode whenever the file exists.
  unsigned mode = 0644;                                     // of `watched`, kept by the write
};

// GoogleTest finds this overload when it prints a parameter, so failures show the path's name
// instead of its bytes.
inline void PrintTo(const WritePath& path, std::ostream* out) { *out << path.name; }

// Joins the encoded bytes of each record in order. An empty vector gives "", the contents of an
// empty record file.
template <class R> std::string Records(const std::vector<R>& records) {
  std::string out;
  for (const R& r : records) {
    const auto b = Encode(r);
    out.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return out;
}

// Handles of the files that a screen would hold open.
inline dos::RecordFile& Held() {
  // A single static handle, shared by every path and test that uses Held(); it stays open until
  // DropHandles replaces it.
  static dos::RecordFile file;
  return file;
}

// Drops every handle, as a restarted program has none.
inline void DropHandles() {
  // Each slot is assigned a default-constructed RecordFile, so a following test or cut starts with
  // no handle left over.
  ArticleFile() = dos::RecordFile();
  BasketFile() = dos::RecordFile();
  Held() = dos::RecordFile();
}

// Removes everything, writes `path`'s old files and opens its handles.
inline void BuildShop(const WritePath& path) {
  // Handles go first, so no open handle still refers to a file that the loop below removes.
  DropHandles();
  for (const auto& entry : std::filesystem::directory_iterator("."))
    std::filesystem::remove(entry.path());
  for (const auto& [name, bytes] : path.files) testing::Spit(name, bytes);
  // Only an existing file gets the mode. In BookFirstSale and JournalFirstEntry the watched file
  // does not exist before the run, so no chmod happens.
  if (!path.watched.empty() && std::filesystem::exists(path.watched))
    ::chmod(path.watched.c_str(), static_cast<mode_t>(path.mode));
  // Fixes the clock at 2001-03-04 10:20:30, the same moment as the receipt number
  // "2001030410203000" and the journal time "2001-03-04T10:20:30" used below.
  platform::testclock::Set({2001, 3, 4, 10, 20, 30, 0, 0}, 0);
  path.open();
}

inline std::vector<ArticleRecord> Articles(int n) {
  std::vector<ArticleRecord> out;
  for (int i = 0; i < n; ++i) {
    ArticleRecord a;
    // Numbers run from "1000" upward. Articles(30) gives 1000 to 1029, and the last one is priced
    // 1.5 * 29 = 43.5.
    a.number = std::to_string(1000 + i);
    a.name = "Artikel " + std::to_string(i);
    a.price = 1.5 * i;
    a.stock = 10;
    out.push_back(a);
  }
  return out;
}

inline BasketRecord Line(const std::string& name, double total) {
  BasketRecord b;
  b.name = name;
  b.quantity = 1;
  b.lineTotal = total;
  b.vatRate = 16;
  return b;
}

inline CashBookRecord Booking(int n) {
  CashBookRecord c;
  // Booking(1) gives "00000001/2001". From n = 10 on the number gets one digit longer.
  c.bookingNumber = "0000000" + std::to_string(n) + "/2001";
  c.amount = 2.5 * n;
  c.text = "Buchung " + std::to_string(n);
  c.sign = "MEIER";
  c.date = "01.03.2001";
  c.time = "09:00";
  c.receiptNumber = "2001030109000000";
  return c;
}

inline CustomerRecord Customer(int number, const std::string& lastName) {
  CustomerRecord c;
  c.number = number;
  c.lastName = lastName;
  c.city = "Ulm";
  return c;
}

inline MessageRecord Message(int id) {
  MessageRecord m;
  m.sender = "MEIER";
  m.recipient = "SCHULZ";
  m.line1 = "Nachricht " + std::to_string(id);
  return m;
}

inline SupplierRecord Supplier(int id) {
  SupplierRecord s;
  // Supplier(1) gets an id ending in "11" and the company "Lieferant 1".
  s.id = "20010301090000" + std::to_string(10 + id);
  s.company = "Lieferant " + std::to_string(id);
  return s;
}

inline UserRecord User(const std::string& number, const std::string& name) {
  UserRecord u;
  u.number = number;
  u.name = name;
  u.code = "geheim";
  return u;
}

inline bool OpenHeld(const char* name, size_t size) { return Held().Open(name, size); }

// Every write path of the shared files.
inline std::vector<WritePath> AllWritePaths() {
  const std::string basket = Records(std::vector{Line("Brot", 2.5), Line("Milch", 1.0)});
  // The cancelled line, with a total of 0, sits between two real lines, so removing it must shift
  // the line after it.
  const std::string cancelled =
      Records(std::vector{Line("Brot", 2.5), Line(kCancelledLineName, 0), Line("Milch", 1.0)});
  const std::string book = Records(std::vector{Booking(1), Booking(2), Booking(3)});
  // Used as `open` by paths that take no handle before the run.
  const auto nothing = [] {};
  std::vector<WritePath> paths;
  // Promotion is called with ArticleCount() - 1, which is index 29 on the 30 articles laid out.
  paths.push_back({"Promotion", {{"ABASE.SDB", Records(Articles(30))}}, "ABASE.SDB", "ARTIKEL.TMP",
                   [] { OpenArticleFile(); }, [] { return PromoteArticle(ArticleCount() - 1); }});
  paths.push_back({"BasketInsert", {{"WARENKRB.TMP", basket}}, "WARENKRB.TMP", "KORB.TMP",
                   [] { BasketFile().Open("warenkrb.tmp", BasketRecord::kSize); },
                   [] { return InsertBasketLine(Line("Butter", 1.8)); }});
  paths.push_back({"BasketRemoval", {{"WARENKRB.TMP", cancelled}}, "WARENKRB.TMP", "KORB.TMP",
                   [] { BasketFile().Open("warenkrb.tmp", BasketRecord::kSize); },
                   [] { return RemoveCancelledLines(); }});
  // Without a scratch name, the cash book is written in place. The basket read by the sale holds a
  // cancelled line.
  paths.push_back({"BookSale", {{"WARENKRB.TMP", cancelled}, {"CBASE2.SDB", book}}, "CBASE2.SDB", "", nothing,
                   [] { return testing::BookSale("MEIER", "2001030410203000"); }});
  // No CBASE2.SDB exists beforehand, so its old state is "missing".
  paths.push_back({"BookFirstSale", {{"WARENKRB.TMP", basket}}, "CBASE2.SDB", "", nothing,
                   [] { return testing::BookSale("MEIER", "2001030410203000"); }});
  paths.push_back({"CancellationMark", {{"CBASE2.SDB", book}}, "CBASE2.SDB", "",
                   [] { OpenHeld("CBASE2.SDB", CashBookRecord::kSize); },
                   [] {
                     // The result of the mark is not used; a failure here can only be reported as
                     // a thrown dos::IoError.
                     MarkBookingCancelled(Held(), 1);
                     return true;
                   }});
  paths.push_back({"CustomerSort",
                   {{"KUNDEN.SDB", Records(std::vector{Customer(1001, "Zorn"), Customer(1002, "Adam"),
                                                       Customer(1003, "Meier")})}},
                   "KUNDEN.SDB", "KUNDEN.TMP", [] { OpenHeld("KUNDEN.SDB", CustomerRecord::kSize); },
                   [] { return SortCustomersByName(Held()); }});
  paths.push_back({"MessageDeletion", {{"NBASE.SDB", Records(std::vector{Message(1), Message(2), Message(3)})}},
                   "NBASE.SDB", "NBASE.TMP", [] { OpenHeld("NBASE.SDB", MessageRecord::kSize); },
                   [] { return DeleteMessage(Held(), 1); }});
  paths.push_back({"SupplierDeletion",
                   {{"LBASE.SDB", Records(std::vector{Supplier(1), Supplier(2), Supplier(3)})}}, "LBASE.SDB",
                   "LBASE.TMP", [] { OpenHeld("LBASE.SDB", SupplierRecord::kSize); },
                   [] { return DeleteSupplier(1, Held()); }});
  // What `sdbtool load user USRDAT.SDB` writes once its input is read.
  paths.push_back({"SdbtoolLoad", {{"USRDAT.SDB", Records(std::vector{User("0001", "Meier")})}}, "USRDAT.SDB",
                   "SDBTOOL.TMP", nothing,
                   [] {
                     // Two users replace the one already in USRDAT.SDB, so the new file differs
                     // from the old.
                     const std::string users = Records(std::vector{User("0001", "Meier"), User("0002", "Schulz")});
                     const auto* bytes = reinterpret_cast<const uint8_t*>(users.data());
                     // Writes the whole file through SDBTOOL.TMP. .Ok() turns the result into the
                     // bool that `run` returns.
                     return RewriteFile("USRDAT.SDB", "SDBTOOL.TMP", UserRecord::kSize,
                                        std::span(bytes, users.size()))
                         .Ok();
                   },
                   0600});
  paths.push_back({"ConfigWrite", {{"VERKADO.INI", "maximalrabatt=10%\r\n"}}, "VERKADO.INI", "VERKADO.TMP",
                   nothing, [] { return WriteDefaultConfig(); }});
  // Builds the same entry on every call, so both journal paths append identical input.
  const auto event = [] { return journal::EntryInput{"2001-03-04T10:20:30", "K1", "MEIER", "START", {}}; };
  // The existing first line for JournalAppend is made from the same event.
  std::string firstEntry = journal::MakeEntryLine({}, event());
  paths.push_back({"JournalAppend", {{"FISKAL.JNL", firstEntry}}, "FISKAL.JNL", "", nothing,
                   [event] { return journal::AppendEntry(event()); }});
  // The shop is empty, so the journal's first entry is written to a file that does not exist yet.
  paths.push_back({"JournalFirstEntry", {}, "FISKAL.JNL", "", nothing,
                   [event] { return journal::AppendEntry(event()); }});
  return paths;
}

}  // namespace verkado::faults_test
