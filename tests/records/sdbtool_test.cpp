// The data-file inspector: dump to JSON lines, load back to the same bytes,
// and refusal of bad input without touching the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/paths.h"

namespace verkado {
namespace {

using verkado::testing::Slurp;
using verkado::testing::Spit;
using verkado::testing::TempDir;

// Runs the built tool through the shell so that the redirections inside args take effect. Returns
// the exit code, or -1 when the tool did not exit normally, for example when a signal ended it.
int RunTool(const std::string& args) {
  const std::string tool = verkado::testing::BuildDir() + "/tools/sdbtool";
  const int status = std::system((tool + " " + args).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Joins the encoded bytes of each record in order. This is exactly what a record file of those
// records holds, so it serves both as tool input and as expected output.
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
  // The file was written as ABASE.SDB but is named in lower case here, and as Nbase.SDB further
  // down. Both dumps must still succeed.
  ASSERT_EQ(RunTool("dump article abase.sdb > out.json"), 0);
  // Fields appear in a fixed order, unset texts as empty strings, reals in short form and the flag
  // as true.
  EXPECT_EQ(Slurp("out.json"),
            "{\"number\":\"4711\",\"name\":\"K\xc3\xa4se \\\"alt\\\"\\u0001\",\"vatRate\":7,\"price\":12.98,"
            "\"stock\":-2,\"supplierId\":\"\",\"orderNumber\":\"\",\"ordered\":true,\"purchasePrice\":-3.5}\n");
  MessageRecord m;
  m.reserved = "r";
  Spit("NBASE.SDB", Bytes<MessageRecord>({m}));
  ASSERT_EQ(RunTool("dump message Nbase.SDB > m.json"), 0);
  // Only reserved was set, so read and deleted print as 0 right after it.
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
  // Every kind appears once. The article kind also gets a file with a default record after a set
  // one, and a completely empty file.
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
    // An empty input only loads with --allow-empty; the empty-input test shows that a plain load
    // refuses it.
    const std::string load = cs.bytes.empty() ? "load --allow-empty " : "load ";
    ASSERT_EQ(RunTool(load + cs.kind + " out.sdb < d.json"), 0) << cs.kind;
    // Byte equality shows that the dump loses nothing. That covers bytes above 127, extreme reals
    // such as 1e30 and -1e-30, a 255-character text and the smallest 16-bit count.
    EXPECT_EQ(Slurp("OUT.SDB"), cs.bytes) << cs.kind;
  }
}

TEST(Sdbtool, MissingFieldsAreEmptyAndBadLinesWriteNothing) {
  TempDir dir;
  // A text as long as its field is kept whole; one character more is
  // refused below rather than cut.
  Spit("in.json", "{\"name\":\"Brot\"}\n\n{}\n{\"name\":\"123456789012345678901234567890\"}\n");
  // The blank second line is skipped and {} gives a default record, so three records result. The
  // 30-character name shows that a text as long as its field loads whole.
  ASSERT_EQ(RunTool("load basket warenkrb.tmp < in.json"), 0);
  BasketRecord b, full;
  b.name = "Brot";
  full.name = "123456789012345678901234567890";
  EXPECT_EQ(Slurp("WARENKRB.TMP"), Bytes<BasketRecord>({b, {}, full}));
  const std::string before = Slurp("WARENKRB.TMP");
  struct Case { const char* line; };
  // Each bad line breaks one rule: an unknown key, a quantity too large or not whole, a name that
  // is not a string, a real too large, a character that is refused, an unclosed object, an array,
  // a repeated key, a name one character too long, or an order number of twenty-one non-ASCII
  // characters.
  for (const Case c : {Case{"{\"nam\":\"x\"}"}, {"{\"quantity\":40000}"}, {"{\"quantity\":1.5}"},
                       {"{\"name\":3}"}, {"{\"lineTotal\":1e40}"}, {"{\"name\":\"\xe2\x82\xac\"}"},
                       {"{\"name\":\"x\""}, {"[1]"}, {"{\"name\":\"a\",\"name\":\"b\"}"},
                       {"{\"name\":\"1234567890123456789012345678901\"}"}, {"{\"orderNumber\":\"\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\u00e4\"}"}}) {
    Spit("bad.json", std::string("{\"name\":\"ok\"}\n") + c.line + "\n");
    EXPECT_EQ(RunTool("load basket warenkrb.tmp < bad.json 2> err.txt"), 1) << c.line;
    EXPECT_NE(Slurp("err.txt").find("Zeile 2"), std::string::npos) << c.line;
    EXPECT_EQ(Slurp("WARENKRB.TMP"), before) << c.line;
  }
  // The failed loads leave no SDBTOOL.TMP scratch file behind.
  EXPECT_FALSE(std::filesystem::exists("SDBTOOL.TMP"));
  // A missing input only needs a nonzero exit. An unknown kind is a usage error with exit code 2,
  // while bad input lines exit with 1.
  EXPECT_NE(RunTool("dump basket nothere.tmp 2> /dev/null"), 0);
  EXPECT_EQ(RunTool("dump nokind x 2> /dev/null"), 2);
}

TEST(Sdbtool, EmptyInputEmptiesTheFileOnlyWhenAskedTo) {
  TempDir dir;
  const std::string before = Bytes<BasketRecord>({BasketRecord{}});
  struct Case { const char* input; };
  // Both a truly empty input and one of only blank lines count as having no records.
  for (const Case c : {Case{""}, {"\n  \n"}}) {
    Spit("WARENKRB.TMP", before);
    Spit("in.json", c.input);
    EXPECT_EQ(RunTool("load basket warenkrb.tmp < in.json 2> err.txt"), 1);
    // Exit code 1 with this message, and the file is untouched; the same input with --allow-empty
    // empties it.
    EXPECT_NE(Slurp("err.txt").find("keine Datens"), std::string::npos);
    EXPECT_EQ(Slurp("WARENKRB.TMP"), before);
    EXPECT_EQ(RunTool("load --allow-empty basket warenkrb.tmp < in.json"), 0);
    EXPECT_EQ(Slurp("WARENKRB.TMP"), "");
  }
  // --allow-empty only counts right after load. Placed after the kind, or given to dump, it is a
  // usage error with exit code 2.
  EXPECT_EQ(RunTool("load basket --allow-empty warenkrb.tmp < in.json 2> /dev/null"), 2);
  EXPECT_EQ(RunTool("dump --allow-empty basket warenkrb.tmp 2> /dev/null"), 2);
}

// Reals up to the largest a 6-byte real holds are valid (damaged files have
// them); each is dumped and loads back to the same bytes.
TEST(Sdbtool, HugeRealsAreDumpedAndLoadedBack) {
  TempDir dir;
  // Raw 6-byte reals that go straight into the record's last six bytes, where lineTotal lies in
  // the encoding shown by the replace below.
  const std::string largest = "\xff\xff\xff\xff\xff\x7f", largestNegative = "\xff\xff\xff\xff\xff\xff";
  struct Case { const char* name; std::string real; };
  const Case cases[] = {{"1.5e38", {}}, {"-1.6e38", {}}, {"largest", largest}, {"largest negative", largestNegative}};
  for (const Case& c : cases) {
    BasketRecord b;
    // Cases without raw bytes parse their own name, so "1.5e38" sets lineTotal to 1.5e38. Raw
    // cases leave it 0 and then overwrite its bytes.
    b.lineTotal = c.real.empty() ? std::strtod(c.name, nullptr) : 0;
    std::string bytes = Bytes<BasketRecord>({b});
    if (!c.real.empty()) bytes.replace(BasketRecord::kSize - 6, 6, c.real);
    Spit("IN.SDB", bytes);
    ASSERT_EQ(RunTool("dump basket in.sdb > d.json"), 0) << c.name;
    EXPECT_NE(Slurp("d.json").find("\"lineTotal\":"), std::string::npos) << c.name;
    ASSERT_EQ(RunTool("load basket out.sdb < d.json"), 0) << c.name;
    // The reloaded bytes must equal the original ones exactly, so even these extreme reals survive
    // the trip through the JSON text.
    EXPECT_EQ(Slurp("OUT.SDB"), bytes) << c.name;
  }
}

TEST(Sdbtool, DumpPrintsTheWholeRecordsAndReportsABrokenTail) {
  TempDir dir;
  BasketRecord a, b;
  a.name = "Brot";
  b.name = "Milch";
  struct Case { size_t tail; int code; };
  // Tails of 0, 1 and kSize-1 extra bytes: only the two whole records are dumped, and any tail
  // gives exit code 3. The dump still loads back to exactly those two records.
  for (const Case c : {Case{0, 0}, {1, 3}, {BasketRecord::kSize - 1, 3}}) {
    const std::string whole = Bytes<BasketRecord>({a, b});
    Spit("IN.SDB", whole + std::string(c.tail, 'x'));
    EXPECT_EQ(RunTool("dump basket in.sdb > d.json 2> err.txt"), c.code) << c.tail;
    ASSERT_EQ(RunTool("load basket out.sdb < d.json"), 0) << c.tail;
    EXPECT_EQ(Slurp("OUT.SDB"), whole) << c.tail;
    // The message about a broken tail appears exactly when a tail exists.
    EXPECT_EQ(Slurp("err.txt").find("unvollstaendig") != std::string::npos, c.tail > 0) << c.tail;
  }
}

// A loaded file keeps the permission bits of the file it replaces: the user
// list stays private. A new user list is private too; other new files get
// the usual bits.
TEST(Sdbtool, LoadKeepsTheModeOfTheReplacedFile) {
  TempDir dir;
  UserRecord u;
  u.number = "0001";
  u.code = "geheim";
  Spit("USRDAT.SDB", Bytes<UserRecord>({u}));
  std::filesystem::permissions("USRDAT.SDB", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  Spit("u.json", "{\"number\":\"0002\"}\n");
  // Loading over a 0600 user file keeps it at 0600, although the file is named in a different
  // case.
  ASSERT_EQ(RunTool("load user usrdat.SDB < u.json"), 0);
  const auto mode = [](const char* name) {
    return std::filesystem::status(name).permissions() & std::filesystem::perms::all;
  };
  EXPECT_EQ(mode("USRDAT.SDB"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A user file that did not exist yet is created private. The article file below gets owner read
  // and write plus read for group and others.
  ASSERT_EQ(RunTool("load user NEU.SDB < u.json"), 0);
  EXPECT_EQ(mode("NEU.SDB"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  Spit("a.json", "{\"number\":\"1\"}\n");
  ASSERT_EQ(RunTool("load article ABASE.SDB < a.json"), 0);
  EXPECT_EQ(mode("ABASE.SDB"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

}  // namespace
}  // namespace verkado
