// The live search and Enter on the entry line.
#include "sale_fixture.h"

namespace verkado::testing {
namespace {

class SearchTest : public SaleTest {
 protected:
  void SetUp() override {
    SaleTest::SetUp();
    Master({Article("4711", Name30("Seife Rose"), 2.5),
            Article("471", Name30("4711 K\x94lnisch Wasser"), 9.9),
            Article("47", Name30("\x8e" "pfel"), 1.2),
            Article("12345", Name30("\x84pfel rot"), 1.5),
            Article("abc", Name30("Zucker"), 0.99)});
  }
};

struct SearchCase {
  const char* text;
  bool barcode;
  const char* found;  // number found, "" for none
};

TEST_F(SearchTest, FindsTheFirstMatchByKindOfSearch) {
  const SearchCase cases[] = {
      {"4711", false, "471"},   // a name search: names beginning with 4711
      {"#4711", false, "4711"}, // "#" searches numbers
      {"#47", false, "4711"},   // numbers match by prefix, first record wins
      {"4711", true, "4711"},   // bar-code mode: numbers without "#"
      {"#4711", true, "471"},   // and names with it
      {"seife", false, "4711"}, // a to z ignore case
      {"\x84pfel", false, "12345"},  // lower-case umlaut matches only itself
      {"#ABC", false, ""},      // numbers keep their case
      {"", false, "4711"},      // an empty key matches record 0
      {"#", false, "4711"},
      {"Birne", false, ""},
  };
  for (const SearchCase& c : cases) {
    settings().barcodemodus = c.barcode;
    SearchArticle(c.text);
    EXPECT_EQ(session().foundNumber, c.found) << "entry '" << c.text << "' barcode " << c.barcode;
  }
}

TEST_F(SearchTest, ShowsTheArticleAndTheCompletionHint) {
  session().entry = "#47";
  SearchArticle(session().entry);
  EXPECT_EQ(Row(7).substr(0, 45), Name30("Seife Rose") + " (Art.Nr.:4711)");
  EXPECT_EQ(CellAt(1, 7).attr >> 4, platform::Magenta);
  EXPECT_EQ(Row(8).substr(22, 6), "#4711 ");
  EXPECT_EQ(CellAt(23, 8).attr & 15, settings().colourInput);  // typed part
  EXPECT_EQ(CellAt(27, 8).attr & 15, settings().colourHint);   // completion
  EXPECT_EQ(session().currentArticle.price, 2.5);

  settings().barcodeautoreturn = 13;
  SearchArticle("#47");
  EXPECT_EQ(Row(8).substr(22, 5), "#471 ");  // "4711" under the typed "#47"
  settings().barcodemodus = true;
  session().entry = "#zuc";
  SearchArticle(session().entry);
  EXPECT_EQ(Row(8).substr(22, 8), "#zucker ");
}

TEST_F(SearchTest, NamesTheKindOfSearchThatFoundNothing) {
  SearchArticle("#999");
  EXPECT_NE(Row(7).find("Artikelnummer unbekannt. Bitte Eingabe \x81" "berpr\x81" "fen!"), std::string::npos);
  EXPECT_EQ(CellAt(1, 7).attr & 15, platform::Black);
  SearchArticle("Birne");
  EXPECT_EQ(Row(7).find("Artikel unbekannt. Bitte Eingabe \x81" "berpr\x81" "fen!"), 0u);
  EXPECT_EQ(CellAt(1, 7).attr & 15, platform::White);
  EXPECT_EQ(Row(8).substr(0, 22), "Artikelnummer/Artikel:");
}

TEST_F(SearchTest, TheFiftyFifthCharacterIsSearchedInFull) {
  std::string entry(54, 'Z');
  session().entry = entry + "U";
  SearchArticle(session().entry);  // "ZZZ...U" no longer matches "Zucker" nor anything else
  EXPECT_TRUE(session().foundNumber.empty());
  session().entry = "Zucker" + std::string(49, ' ');  // longer than any name
  SearchArticle(session().entry);
  EXPECT_TRUE(session().foundNumber.empty());
  EXPECT_EQ(Row(8).substr(22, 54), session().entry.substr(0, 54));  // the line shows what fits
}

TEST_F(SearchTest, EnterWithoutAFreshMatchReportsProductNotFound) {
  SearchArticle("Birne");
  AcceptArticle();
  EXPECT_EQ(Row(7).find("Produkt nicht gefunden!"), 0u);
  EXPECT_EQ(BasketCount(), 0);
}

TEST_F(SearchTest, EnterWithLiveSearchOffSearchesFirstAndSellsRecordZero) {
  settings().livesuche = false;
  settings().barcodeautoeinzel = true;
  settings().rabatt = false;
  session().entry = "";
  AcceptArticle();
  ASSERT_EQ(BasketCount(), 1);
  EXPECT_EQ(ReadBasketLine(0).name, Name30("Seife Rose"));
  EXPECT_TRUE(session().foundNumber.empty());
}

TEST_F(SearchTest, AnEmptyMasterFindsNothing) {
  ASSERT_TRUE(CreateArticleFile());
  InvalidateArticleCache();
  SearchArticle("");
  EXPECT_NE(Row(7).find("Artikel unbekannt"), std::string::npos);
  AcceptArticle();
  EXPECT_EQ(Row(7).find("Produkt nicht gefunden!"), 0u);
}

TEST_F(SearchTest, TheCacheFollowsWritesAndPromotion) {
  SearchArticle("Zuc");
  EXPECT_EQ(session().foundNumber, "abc");
  ArticleRecord a = ReadArticle(4);
  a.name = Name30("Honig");
  WriteArticle(4, a);  // a write the search did not make itself
  SearchArticle("Zuc");
  EXPECT_TRUE(session().foundNumber.empty());
  SearchArticle("Hon");
  EXPECT_EQ(session().currentArticleIndex, 4);
  PromoteArticle(4);
  NoteArticlePromoted(4);
  SearchArticle("Hon");
  EXPECT_EQ(session().currentArticleIndex, 0);
  SearchArticle("Seife");
  EXPECT_EQ(session().currentArticleIndex, 1);
}

TEST_F(SearchTest, CustomerEntriesAreNotArticleSearches) {
  SearchArticle("#47");
  SearchArticle("#KD1001");
  EXPECT_EQ(session().foundNumber, "4711");  // left as it was
}

}  // namespace
}  // namespace verkado::testing
