// The live search's index against the plain scan in file order: random
// masters, random promotions, and writes by the till and by other programs.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "common/record_fields.h"
#include "common/texts.h"
#include "pos/article_index.h"
#include "pos/article_search.h"
#include "sale_fixture.h"

namespace verkado::testing {
namespace {

// Keys from a small alphabet, so that prefixes are shared by many records;
// some empty, some filling the whole width.
std::string RandomText(std::mt19937& random, std::string_view alphabet, size_t width) {
  const size_t length = std::uniform_int_distribution<size_t>(0, 4)(random) == 0
                            ? std::uniform_int_distribution<size_t>(0, width)(random)
                            : std::uniform_int_distribution<size_t>(0, 5)(random);
  std::string text;
  for (size_t i = 0; i < length; ++i)
    text += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
  return text;
}

// Queries: prefixes of stored keys (found) and random texts (mostly not).
std::vector<std::string> Queries(std::mt19937& random, const std::vector<std::string>& keys,
                                 std::string_view alphabet, size_t width) {
  std::vector<std::string> queries{""};
  for (int i = 0; i < 40; ++i) {
    const std::string& key = keys[std::uniform_int_distribution<size_t>(0, keys.size() - 1)(random)];
    queries.push_back(key.substr(0, std::uniform_int_distribution<size_t>(0, key.size())(random)));
    queries.push_back(RandomText(random, alphabet, width + 1));
  }
  return queries;
}

long PlainScan(const std::vector<std::string>& keysInFileOrder, std::string_view query) {
  if (keysInFileOrder.empty()) return -1;
  for (size_t i = 0; i < keysInFileOrder.size(); ++i)
    if (keysInFileOrder[i].starts_with(query)) return static_cast<long>(i);
  return -1;
}

struct IndexCase {
  size_t records;
  size_t promotions;
  uint32_t seed;
};

// The index alone, both kinds of key, with each promotion applied to the
// index and to the plain list alike.
TEST(ArticleIndexTest, AnswersAsThePlainScanThroughRandomPromotions) {
  const IndexCase cases[] = {{0, 0, 1}, {1, 3, 2}, {2, 5, 3}, {31, 40, 4}, {33, 40, 5}, {200, 300, 6},
                             {1000, 200, 7}, {5000, 50, 8}, {70000, 3, 9}};
  for (const IndexCase& c : cases) {
    std::mt19937 random(c.seed);
    std::vector<std::string> numbers, names;
    ArticleIndex index;
    index.count = c.records;
    StartKeys(index.numbers, 15, c.records);
    StartKeys(index.names, 30, c.records);
    for (size_t id = 0; id < c.records; ++id) {
      numbers.push_back(RandomText(random, "0123", 15));
      names.push_back(RandomText(random, "AB \x8e", 30));
      SetKey(index.numbers, id, numbers.back().data(), numbers.back().size());
      SetKey(index.names, id, names.back().data(), names.back().size());
    }
    FinishIndex(index);
    for (size_t round = 0; round <= c.promotions; ++round) {
      for (const auto& [keys, prefixKeys, alphabet, width] :
           {std::tuple{&numbers, &index.numbers, std::string_view("0123"), size_t{15}},
            std::tuple{&names, &index.names, std::string_view("AB \x8e"), size_t{30}}}) {
        if (keys->empty()) {
          EXPECT_EQ(FirstMatch(index, *prefixKeys, ""), -1);
          continue;
        }
        for (const std::string& q : Queries(random, *keys, alphabet, width))
          ASSERT_EQ(FirstMatch(index, *prefixKeys, q), q.empty() ? 0 : PlainScan(*keys, q))
              << "seed " << c.seed << ", round " << round << ", query \"" << q << "\"";
      }
      if (c.records < 2) continue;
      // Often the same few records again, as with a shop's best sellers.
      const size_t at = std::uniform_int_distribution<size_t>(0, 2)(random) == 0
                            ? std::uniform_int_distribution<size_t>(0, std::min<size_t>(c.records - 1, 5))(random)
                            : std::uniform_int_distribution<size_t>(0, c.records - 1)(random);
      ASSERT_TRUE(Promote(index, at));
      std::rotate(numbers.begin(), numbers.begin() + static_cast<long>(at), numbers.begin() + static_cast<long>(at) + 1);
      std::rotate(names.begin(), names.begin() + static_cast<long>(at), names.begin() + static_cast<long>(at) + 1);
      for (size_t position = 0; position < c.records; position += 1 + c.records / 20)
        ASSERT_EQ(FilePosition(index, IdAt(index, position)), position);
    }
  }
}

class SearchIndexTest : public SaleTest {
 protected:
  // The answer of the plain scan over the file as it is now.
  static long ScanMaster(std::string_view key, bool byNumber) {
    const std::string wanted = byNumber ? std::string(key) : UpperText(key);
    for (int64_t i = 0, n = ArticleCount(); i < n; ++i) {
      const ArticleRecord a = ReadArticle(i);
      if ((byNumber ? a.number : UpperText(a.name)).starts_with(wanted)) return static_cast<long>(i);
    }
    return -1;
  }
  void ExpectScanAnswers(std::mt19937& random, const std::string& step) {
    for (int i = 0; i < 30; ++i) {
      const bool byNumber = i % 2 == 0;
      const std::string key = byNumber ? RandomText(random, "123", 4) : RandomText(random, "aBc", 4);
      const long found = SearchArticleIndex(key, byNumber);  // first: it may open the master again
      ASSERT_EQ(found, key.empty() ? 0 : ScanMaster(key, byNumber)) << step << ", key \"" << key << "\"";
    }
  }
  static ArticleRecord RandomArticle(std::mt19937& random) {
    return Article(RandomText(random, "123", 6), Name30(RandomText(random, "aBc ", 8)), 1.0);
  }
  // Another program's write: straight to the file, past the till's handle,
  // with a later modification time as the clock would give it.
  static void WriteFromOutside(int64_t index, const ArticleRecord& a, const std::string& name) {
    dos::RecordFile other;
    ASSERT_TRUE(other.Open(name, ArticleRecord::kSize));
    if (index == other.Count())
      other.Append(Encode(a));
    else
      other.Write(index, Encode(a));
    other.Close();
    LaterModificationTime(name);
  }
  static void LaterModificationTime(const std::string& name) {
    static long seconds = 2000000000;
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ++seconds;
    ASSERT_EQ(::utimensat(AT_FDCWD, dos::ExistingPath(name).c_str(), times, 0), 0);
  }
};

TEST_F(SearchIndexTest, FollowsPromotionsAndWritesOfEveryKind) {
  settings().optimierung = true;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    std::mt19937 random(seed);
    ASSERT_TRUE(CreateArticleFile());
    std::vector<ArticleRecord> master;
    for (int i = 0; i < 120; ++i) master.push_back(RandomArticle(random));
    Master(master);
    PrepareArticleSearch();
    ExpectScanAnswers(random, "built");
    for (int step = 0; step < 60; ++step) {
      const int64_t count = ArticleCount();
      const int64_t at = std::uniform_int_distribution<int64_t>(0, count - 1)(random);
      const int kind = std::uniform_int_distribution<int>(0, 9)(random);
      std::string what;
      if (kind < 6) {  // a sale's promotion, as the sale makes it
        const uint64_t before = CurrentArticleGeneration();
        PromoteArticle(at);
        NoteArticlePromoted(static_cast<int>(at), before);
        what = "promotion of " + std::to_string(at);
      } else if (kind == 6) {  // a price edit or goods receipt keeping number and name
        const uint64_t before = CurrentArticleGeneration();
        ArticleRecord a = ReadArticle(at);
        a.price += 1;
        a.stock = static_cast<int16_t>(a.stock + 5);
        WriteArticle(at, a);
        NoteArticleWritten(before);
        what = "stock of " + std::to_string(at);
      } else if (kind == 7) {  // the till renames a record
        WriteArticle(at, RandomArticle(random));
        what = "till write at " + std::to_string(at);
      } else if (kind == 8) {  // setup edits or imports (same size, or one more record)
        const bool append = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        WriteFromOutside(append ? count : at, RandomArticle(random), "ABASE.SDB");
        what = append ? "outside append" : "outside write at " + std::to_string(at);
      } else {  // setup replaces the master by a new file of the same size
        dos::RecordFile replacement;
        ASSERT_TRUE(replacement.Create("ABASE.NEW", ArticleRecord::kSize));
        for (int64_t i = 0; i < count; ++i) replacement.Append(Encode(RandomArticle(random)));
        replacement.Close();
        ASSERT_TRUE(dos::ReplaceFile("ABASE.NEW", "ABASE.SDB"));
        what = "outside replacement";
      }
      ExpectScanAnswers(random, "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " + what);
    }
  }
}

// While the index is built the search scans the file and answers the same;
// a build that read the master before a change is dropped, not taken. Each
// change here makes a new file, so the build's own handle surely read the
// old records.
TEST_F(SearchIndexTest, AnswersAsTheScanWhileBuildingAndDropsABuildOfAChangedMaster) {
  settings().optimierung = true;
  const std::pair<const char*, void (*)(std::mt19937&)> changes[] = {
      {"the sale's promotion",
       [](std::mt19937&) {
         const uint64_t before = ArticleGeneration();  // not the search's, which might take the build
         ASSERT_TRUE(PromoteArticle(ArticleCount() - 1));
         NoteArticlePromoted(static_cast<int>(ArticleCount() - 1), before);
       }},
      {"setup's replacement", [](std::mt19937& random) {
         dos::RecordFile replacement;
         ASSERT_TRUE(replacement.Create("ABASE.NEW", ArticleRecord::kSize));
         replacement.Append(Encode(Article("9992", Name30("Wal"), 1.0)));
         for (int64_t i = 1; i < ArticleCount(); ++i) replacement.Append(Encode(RandomArticle(random)));
         replacement.Close();
         ASSERT_TRUE(dos::ReplaceFile("ABASE.NEW", "ABASE.SDB"));
       }}};
  for (const auto& [what, change] : changes) {
    std::mt19937 random(7);
    ASSERT_TRUE(CreateArticleFile());
    std::vector<ArticleRecord> master{Article("9991", Name30("Qualle"), 1.0)};
    for (int i = 1; i < 3000; ++i) master.push_back(RandomArticle(random));
    master.back() = Article("9993", Name30("Robbe"), 1.0);
    Master(master);
    StartArticleSearch();
    ExpectScanAnswers(random, std::string(what) + ": during the first build");
    FinishArticleSearchBuild();
    ExpectScanAnswers(random, std::string(what) + ": after the first build");
    WriteArticle(1, RandomArticle(random));
    StartArticleSearch();
    change(random);
    FinishArticleSearchBuild();
    // The build of the old file is done; the next search must not take it.
    for (const auto& [key, byNumber] : {std::pair{"999", true}, std::pair{"qual", false}, std::pair{"ROB", false}})
      ASSERT_EQ(SearchArticleIndex(key, byNumber), ScanMaster(key, byNumber)) << what << ", key " << key;
    ExpectScanAnswers(random, std::string(what) + ": while the changed master is read");
    FinishArticleSearchBuild();
    ExpectScanAnswers(random, std::string(what) + ": after the build");
  }
}

// Keys taken from the records' bytes: every byte value in names and
// numbers of every length, with stray bytes left past each field's length
// (as old files hold them), which no key may see.
TEST_F(SearchIndexTest, KeysHoldEveryByteAndStopAtTheFieldsLength) {
  ASSERT_TRUE(CreateArticleFile());
  std::vector<ArticleRecord> master;
  for (int b = 1; b < 256; ++b) {
    std::string name;
    for (int k = 0; k < 30; ++k) name += static_cast<char>(k == 0 ? b : (b * 7 + k * 13) % 255 + 1);
    name.resize(static_cast<size_t>(b % 31));
    std::string number = std::to_string(b * 7919);
    number += std::string(static_cast<size_t>(b % 9), static_cast<char>('0' + b % 10));
    master.push_back(Article(number, name, 1.0));
  }
  Master(master);
  {
    dos::RecordFile raw;
    ASSERT_TRUE(raw.Open("ABASE.SDB", ArticleRecord::kSize));
    for (int64_t i = 0; i < raw.Count(); ++i) {
      std::vector<uint8_t> bytes(ArticleRecord::kSize);
      raw.Read(i, bytes);
      for (const auto& [field, width] : {std::pair{FieldOffset<ArticleRecord>("number"), size_t{15}},
                                         std::pair{FieldOffset<ArticleRecord>("name"), size_t{30}}}) {
        for (size_t k = bytes[field] + 1u; k <= width; ++k) bytes[field + k] = static_cast<uint8_t>('a' + k % 26);
      }
      raw.Write(i, bytes);
    }
    raw.Close();
  }
  LaterModificationTime("ABASE.SDB");
  for (int64_t i = 0; i < ArticleCount(); ++i) {
    const ArticleRecord a = ReadArticle(i);
    for (size_t cut : {size_t{1}, a.name.size() / 2, a.name.size()}) {
      const std::string key = a.name.substr(0, cut);
      ASSERT_EQ(SearchArticleIndex(key, false), key.empty() ? 0 : ScanMaster(key, false)) << "name \"" << key << "\"";
      const std::string longer = key + static_cast<char>('a' + (key.size() + 1) % 26);
      ASSERT_EQ(SearchArticleIndex(longer, false), ScanMaster(longer, false)) << "name \"" << longer << "\"";
    }
    for (const std::string& key : {a.number, a.number + static_cast<char>('a' + (a.number.size() + 1) % 26)})
      ASSERT_EQ(SearchArticleIndex(key, true), ScanMaster(key, true)) << "number \"" << key << "\"";
  }
}

}  // namespace
}  // namespace verkado::testing
