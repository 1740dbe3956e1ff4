// The data-file inspector: dump to JSON lines, load back to the same bytes,
// and refusal of bad input without touching the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/records.h"
#include "tests/files/tempdir.h"

namespace verkado {
namespace {

using testing_dir::Slurp;
using testing_dir::Spit;
using testing_dir::TempDir;

int RunTool(const std::string& args) {
  const std::string tool = std::string(VERKADO_BUILD_DIR) + "/tools/sdbtool";
  const int status = std::system((tool + " " + args).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

template <class R> std::string Bytes(const std::vector<R>& records) {
  std::string out;
  for (const R& r : records) {
    const auto b = Encode(r);
    out.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return out;
}

TEST(Sdbtool, DumpShowsFieldsAsJson) {
  TempDir dir;
  ArticleRecord a;
  a.number = "4711";
  a.name = "K\x84se \"alt\"\x01";
  a.vatRate = 7;
  a.price = 12.98;
  a.stock = -2;
  a.ordered = true;
  a.purchasePrice = -3.5;
  Spit("ABASE.SDB", Bytes<ArticleRecord>({a}));
  ASSERT_EQ(RunTool("dump article abase.sdb > out.json"), 0);
  EXPECT_EQ(Slurp("out.json"),
            "{\"number\":\"4711\",\"name\":\"K\xc3\xa4se \\\"alt\\\"\\u0001\",\"vatRate\":7,\"price\":12.98,"
            "\"stock\":-2,\"supplierId\":\"\",\"orderNumber\":\"\",\"ordered\":true,\"purchasePrice\":-3.5}\n");
  MessageRecord m;
  m.reserved = "r";
  Spit("NBASE.SDB", Bytes<MessageRecord>({m}));
  ASSERT_EQ(RunTool("dump message Nbase.SDB > m.json"), 0);
  EXPECT_NE(Slurp("m.json").find("\"reserved\":\"r\",\"read\":0,\"deleted\":0"), std::string::npos);
}

// Every kind: records from scratch, dumped and loaded again, give the same file.
TEST(Sdbtool, DumpThenLoadGivesTheIdenticalFile) {
  TempDir dir;
  CashBookRecord c;
  c.bookingNumber = "00000041/2000";
  c.amount = 1234.57;
  c.sign = "M\x9aLLER";
  c.receiptNumber = "0703050902032000";
  LegacyCashBookRecord l;
  l.amount = -0.01;
  l.text = "\xe1\xb0\xc4";
  CustomerRecord k;
  k.number = -7;
  k.totalAmount = 1e30;
  k.notes = std::string(50, 'n');
  MessageRecord m;
  m.read = 1;
  m.line3 = "Gr\x81\xe1" "e";
  TimeRecord t;
  t.turnover = std::string(255, '9');
  t.salesCount = -32768;
  UserTurnoverRecord u;
  u.turnover = 0.1;
  SupplierRecord s;
  s.remark = "\xff\x7f";
  BasketRecord b;
  b.lineTotal = 1.0 / 3;
  UserRecord us;
  us.code = "x";
  ReportLineRecord r;
  r.text = "\t\\/";
  ArticleRecord a;
  a.price = -1e-30;
  struct Case { const char* kind; std::string bytes; };
  const Case cases[] = {
      {"article", Bytes<ArticleRecord>({a, {}})}, {"basket", Bytes<BasketRecord>({b})},
      {"cashbook", Bytes<CashBookRecord>({c, c})}, {"legacycashbook", Bytes<LegacyCashBookRecord>({l})},
      {"user", Bytes<UserRecord>({us})}, {"time", Bytes<TimeRecord>({t})},
      {"turnover", Bytes<UserTurnoverRecord>({u})}, {"customer", Bytes<CustomerRecord>({k})},
      {"message", Bytes<MessageRecord>({m})}, {"reportline", Bytes<ReportLineRecord>({r})},
      {"supplier", Bytes<SupplierRecord>({s})}, {"article", ""},
  };
  for (const Case& cs : cases) {
    Spit("IN.SDB", cs.bytes);
    ASSERT_EQ(RunTool(std::string("dump ") + cs.kind + " in.sdb > d.json"), 0) << cs.kind;
    ASSERT_EQ(RunTool(std::string("load ") + cs.kind + " out.sdb < d.json"), 0) << cs.kind;
    EXPECT_EQ(Slurp("OUT.SDB"), cs.bytes) << cs.kind;
  }
}

TEST(Sdbtool, MissingFieldsAreEmptyAndBadLinesWriteNothing) {
  TempDir dir;
  Spit("in.json", "{\"name\":\"Brot\"}\n\n{}\n");
  ASSERT_EQ(RunTool("load basket warenkrb.tmp < in.json"), 0);
  BasketRecord b;
  b.name = "Brot";
  EXPECT_EQ(Slurp("WARENKRB.TMP"), Bytes<BasketRecord>({b, {}}));
  const std::string before = Slurp("WARENKRB.TMP");
  struct Case { const char* line; };
  for (const Case c : {Case{"{\"nam\":\"x\"}"}, {"{\"quantity\":40000}"}, {"{\"quantity\":1.5}"},
                       {"{\"name\":3}"}, {"{\"lineTotal\":1e40}"}, {"{\"name\":\"\xe2\x82\xac\"}"},
                       {"{\"name\":\"x\""}, {"[1]"}, {"{\"name\":\"a\",\"name\":\"b\"}"}}) {
    Spit("bad.json", std::string("{\"name\":\"ok\"}\n") + c.line + "\n");
    EXPECT_EQ(RunTool("load basket warenkrb.tmp < bad.json 2> err.txt"), 1) << c.line;
    EXPECT_NE(Slurp("err.txt").find("Zeile 2"), std::string::npos) << c.line;
    EXPECT_EQ(Slurp("WARENKRB.TMP"), before) << c.line;
  }
  EXPECT_FALSE(std::filesystem::exists("SDBTOOL.TMP"));
  EXPECT_NE(RunTool("dump basket nothere.tmp 2> /dev/null"), 0);
  EXPECT_EQ(RunTool("dump nokind x 2> /dev/null"), 2);
}

// A loaded file keeps the permission bits of the file it replaces: the user
// list stays private; a new file gets the usual ones.
TEST(Sdbtool, LoadKeepsTheModeOfTheReplacedFile) {
  TempDir dir;
  UserRecord u;
  u.number = "0001";
  u.code = "geheim";
  Spit("USRDAT.SDB", Bytes<UserRecord>({u}));
  std::filesystem::permissions("USRDAT.SDB", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  Spit("u.json", "{\"number\":\"0002\"}\n");
  ASSERT_EQ(RunTool("load user usrdat.SDB < u.json"), 0);
  const auto mode = [](const char* name) {
    return std::filesystem::status(name).permissions() & std::filesystem::perms::all;
  };
  EXPECT_EQ(mode("USRDAT.SDB"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_EQ(RunTool("load user NEU.SDB < u.json"), 0);
  EXPECT_EQ(mode("NEU.SDB"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                 std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

}  // namespace
}  // namespace verkado
