// The new-user and new-article forms: what they append or replace, the
// code repetition, the cut lengths and the number entry rules.
#include "common/articles.h"
#include "common/users.h"
#include "platform/console.h"
#include "platform/files.h"
#include "setup/setup.h"
#include "setup/setup_screen.h"
#include "tests/setup/setup_fixture.h"

namespace setuptest {
namespace {

using namespace verkado;
using namespace platform::key;

// A fixture that drives the setup forms with queued keys and reads the user, turnover and article
// files back afterwards.
class Forms : public SetupTest {
 protected:
  // Runs one form in the work window with the held files open; false when
  // the keys ran out.
  template <class F>
  static bool RunForm(F form) {
    OpenSetupFiles();
    OpenWorkWindow();
    bool ended = true;
    // The headless console throws KeysExhausted when the form asks for a key that was never
    // queued. That throw ends the run, and RunForm then returns false.
    try {
      form();
    } catch (const platform::headless::KeysExhausted&) {
      ended = false;
    }
    // The files are closed after every run, also after a throw, so the records can be read back
    // and the next run can open them again.
    CloseUserFile();
    if (ArticleFile().IsOpen()) ArticleFile().Close();
    return ended;
  }
  // Searches every screen row for the text, so a message is found wherever the form printed it.
  static bool ScreenHas(const std::string& text) {
    for (int y = 1; y <= 25; ++y)
      if (Row(y).find(text) != std::string::npos) return true;
    return false;
  }
  static std::vector<UserTurnoverRecord> Turnovers() { return ReadRecords<UserTurnoverRecord>("USERX1.SDB"); }
};

// --- New user ---

TEST_F(Forms, NewUserIsAppendedWithItsIndexAndATurnoverRecord) {
  // The file already holds three users, so the new one becomes number "3", its position in the
  // file. Each name or code is typed twice in a row: the first Type gives the code and the second
  // its repetition.
  WriteUsers({kUsers[0], kUsers[1], {"2", "Clara", "Becker", "3000"}});
  Type("Dorothea-Annabelle-Maria");   // cut to 20
  Type("Fischer");
  Type("123456789012");               // cut to 10 as the code
  Type("123456789012");
  // This Esc answers the wait at the end of the form, so the run ends normally.
  platform::headless::PushKey(Esc);
  ASSERT_TRUE(RunForm(NewUserForm));
  const std::vector<UserRecord> users = Users();
  ASSERT_EQ(users.size(), 4u);
  EXPECT_EQ(users[3].number, "3");
  EXPECT_EQ(users[3].firstName, "Dorothea-Annabelle-M");
  EXPECT_EQ(users[3].name, "Fischer");
  EXPECT_EQ(users[3].code, "1234567890");
  // Before the first sale there is no turnover file: it is made with a
  // record for every user, as the till makes it.
  const std::vector<UserTurnoverRecord> turnovers = Turnovers();
  // A record is made for each of the four users, numbered 0 to 3, with turnover and sales count at
  // zero.
  ASSERT_EQ(turnovers.size(), 4u);
  for (size_t i = 0; i < turnovers.size(); ++i) {
    EXPECT_EQ(turnovers[i].date, "05.07.2000");
    EXPECT_EQ(turnovers[i].userNumber, std::to_string(i));
    EXPECT_EQ(turnovers[i].turnover, 0);
    EXPECT_EQ(turnovers[i].salesCount, 0);
  }
}

TEST_F(Forms, NewUserGetsOneTurnoverRecordBesideTheOthers) {
  WriteUsers(kUsers);
  const UserTurnoverRecord sold{"04.07.2000", "0", 12.5, 3};
  {
    dos::RecordFile f;
    ASSERT_TRUE(f.Create("USERX1.SDB", UserTurnoverRecord::kSize));
    f.Append(Encode(sold));
  }
  Type("Eva");
  Type("Klein");
  Type("xyz");
  Type("xyz");
  platform::headless::PushKey(Esc);
  ASSERT_TRUE(RunForm(NewUserForm));
  const std::vector<UserTurnoverRecord> turnovers = Turnovers();
  // Only the new user's record is appended, and the old record keeps its turnover and count.
  ASSERT_EQ(turnovers.size(), 2u);
  EXPECT_EQ(turnovers[0].turnover, 12.5);
  EXPECT_EQ(turnovers[0].salesCount, 3);
  EXPECT_EQ(turnovers[1].userNumber, "2");
  EXPECT_EQ(turnovers[1].date, "05.07.2000");
}

TEST_F(Forms, DifferentRepetitionAsksTheCodeAgain) {
  WriteUsers(kUsers);
  Type("Eva");
  Type("Klein");
  Type("abc");
  // Once the repetition differs, the form shows its error and asks both again. The keys run out
  // there, so no user is written.
  Type("abd");  // differs: both again (the keys run out there)
  ASSERT_FALSE(RunForm(NewUserForm));
  EXPECT_TRUE(ScreenHas("###Fehler bei der Wiederholung!"));
  EXPECT_EQ(Users().size(), 2u);

  Type("Eva");
  Type("Klein");
  Type("abc");
  Type("abd");
  // An empty pair and a pair ended by Esc are both asked again. Only the matching "xyz" pair is
  // stored.
  Type("");
  Type("");     // empty: again, without a message
  platform::headless::PushKey(Esc);
  platform::headless::PushKey(Esc);  // Esc twice gives no code either
  Type("xyz");
  Type("xyz");
  ASSERT_FALSE(RunForm(NewUserForm));  // waits for Esc at the end
  EXPECT_TRUE(ScreenHas("* NEUER BENUTZER WURDE GESPREICHERT! [ESC] *"));
  const std::vector<UserRecord> users = Users();
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[2].code, "xyz");
  EXPECT_EQ(users[2].number, "2");
}

// Runs once with an empty first name and once with an empty surname. Either one ends the form at
// once: no user is written and no turnover file is made.
TEST_F(Forms, EmptyNamesEndTheFormWithoutWriting) {
  for (const bool firstName : {true, false}) {
    WriteUsers(kUsers);
    if (!firstName) Type("Eva");
    Type("");
    ASSERT_TRUE(RunForm(NewUserForm));
    EXPECT_EQ(Users().size(), 2u);
    EXPECT_FALSE(dos::FileExists("USERX1.SDB"));
  }
}

// --- New article ---

const ArticleRecord kTea{"4711", "Tee", 7, 3.5, 10, "L1", "B1", false, 2};

// Types the fields in the form's order: name, sale price, VAT rate 7, stock, supplier, order
// number, "j" for ordered, and purchase price.
void TypeArticleData(const std::string& name, const std::string& price, const std::string& stock) {
  SetupTest::Type(name);
  SetupTest::Type(price);
  SetupTest::Type("7");
  SetupTest::Type(stock);
  SetupTest::Type("LIEF-1");
  SetupTest::Type("B-22");
  platform::headless::PushKeys("j");
  SetupTest::Type("1,25");
}

TEST_F(Forms, NewArticleIsStoredAsTyped) {
  WriteArticles({});
  // The leading "#" is not stored, so the number saved is "4711".
  Type("#4711");
  TypeArticleData("Kamillentee", "1234,567", "2.5");
  // The answers are yes, the data is right; yes, save it; no, no further article. That last answer
  // makes the form return false.
  platform::headless::PushKeys("JJN");
  bool restart = true;
  ASSERT_TRUE(RunForm([&] { restart = NewArticleForm(); }));
  EXPECT_FALSE(restart);
  const std::vector<ArticleRecord> articles = Articles();
  ASSERT_EQ(articles.size(), 1u);
  const ArticleRecord& a = articles[0];
  EXPECT_EQ(a.number, "4711");
  // The name is padded with blanks to 30 characters: 11 letters plus 19 blanks.
  EXPECT_EQ(a.name, "Kamillentee" + std::string(19, ' '));
  // The entry is cut to six characters, "1234,5", so the price is 1234.5. The stock "2.5" rounds
  // to 3.
  EXPECT_DOUBLE_EQ(a.price, 1234.5);
  EXPECT_EQ(a.vatRate, 7);
  EXPECT_EQ(a.stock, 3);
  EXPECT_EQ(a.supplierId, "LIEF-1");
  EXPECT_EQ(a.orderNumber, "B-22");
  EXPECT_TRUE(a.ordered);
  EXPECT_DOUBLE_EQ(a.purchasePrice, 1.25);
}

TEST_F(Forms, ChangingAnExistingArticleReplacesIt) {
  WriteArticles({{"1", "Kaffee", 7, 5, 1, "", "", false, 0}, kTea});
  Type("4711");
  // "J" accepts changing the existing article 4711. Its record is replaced in place, after
  // "Kaffee".
  platform::headless::PushKeys("J");
  TypeArticleData("Pfefferminztee", "4", "-2.5");
  platform::headless::PushKeys("JJN");
  ASSERT_TRUE(RunForm(NewArticleForm));
  const std::vector<ArticleRecord> articles = Articles();
  ASSERT_EQ(articles.size(), 2u);
  EXPECT_EQ(articles[0].name, "Kaffee");
  EXPECT_EQ(articles[1].number, "4711");
  EXPECT_EQ(articles[1].name.substr(0, 14), "Pfefferminztee");
  // The stock -2.5 rounds away from zero to -3.
  EXPECT_EQ(articles[1].stock, -3);
  EXPECT_DOUBLE_EQ(articles[1].price, 4);
}

TEST_F(Forms, DecliningTheChangeAsksForARestartAndWritesNothing) {
  WriteArticles({kTea});
  Type("4711");
  // "x" is ignored and "n" declines the change. The form then returns true and writes nothing.
  platform::headless::PushKeys("xn");  // other keys are ignored
  bool restart = false;
  ASSERT_TRUE(RunForm([&] { restart = NewArticleForm(); }));
  EXPECT_TRUE(restart);
  EXPECT_TRUE(ScreenHas("Dieser Artikel ist bereits vorhanden!"));
  EXPECT_TRUE(ScreenHas("3.50 DM"));  // the stored article was shown
  ASSERT_EQ(Articles().size(), 1u);
  EXPECT_EQ(Articles()[0].name, "Tee");
}

TEST_F(Forms, AnswersNoLeaveTheFileAlone) {
  WriteArticles({kTea});
  // Not right; right but not to be saved (the keys run out at the last question).
  for (const char* answers : {"NN", "JN"}) {
    Type("999");
    TypeArticleData("Zucker", "1", "1");
    platform::headless::PushKeys(answers);
    RunForm(NewArticleForm);
    EXPECT_EQ(Articles().size(), 1u) << answers;
  }
  EXPECT_TRUE(ScreenHas("Dieser Datensatz wurde nicht gespeichert!"));
  EXPECT_TRUE(ScreenHas("Soll ein weiterer Artikel angelegt werden? (J/N)"));
}

TEST_F(Forms, ALongNumberMatchesNothingAndIsStoredCut) {
  WriteArticles({{"123456789012345", "Alt", 7, 1, 1, "", "", false, 0}});
  // The number is cut to 15 digits, which equals the stored number. Even so, the form does not ask
  // to change it: a second record is appended.
  Type("1234567890123456789");
  TypeArticleData("Neu", "1", "1");
  platform::headless::PushKeys("JJ");
  platform::headless::PushKeys("J");  // another article: the keys run out in it
  ASSERT_FALSE(RunForm(NewArticleForm));
  const std::vector<ArticleRecord> articles = Articles();
  ASSERT_EQ(articles.size(), 2u);
  EXPECT_EQ(articles[1].number, "123456789012345");
  EXPECT_EQ(articles[1].name.substr(0, 3), "Neu");
}

// No article file is written before the run, so the form has to create one.
TEST_F(Forms, WithoutAnArticleFileTheFormMakesOne) {
  Type("1");
  TypeArticleData("Brot", "2", "1");
  platform::headless::PushKeys("JJN");
  ASSERT_TRUE(RunForm(NewArticleForm));
  ASSERT_EQ(Articles().size(), 1u);
}

// --- Number input ---

struct NumberCase {
  // The keys queued for the field, and the double and 16-bit values the field is expected to leave
  // in setupInput.
  std::string keys;
  double number;
  int16_t integer;
};

// The typed keys spelled out: "1234,567\r" is "1234 Comma 567 Enter".
std::string KeysText(const NumberCase& c) {
  std::string text;
  bool inWord = false;  // a run of digits and letters is one word
  for (const char k : c.keys) {
    const bool plain = (k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z');
    if (!text.empty() && !(plain && inWord)) text += ' ';
    inWord = plain;
    text += plain ? std::string(1, k)
            : k == ','   ? "Comma"
            : k == '.'   ? "Point"
            : k == '-'   ? "Minus"
            : k == '\r'  ? "Enter"
            : k == '\x1b' ? "Esc"
            : k == '\0'   ? "Extended"
                         : "?";
  }
  return text;
}
// Google Test uses this to print a failing case as its spelled-out keys.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << KeysText(c); }

class NumberInput : public SetupTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberInput, ReadsTheNumberByItsRules) {
  const NumberCase& c = GetParam();
  platform::headless::PushKeys(c.keys);
  ReadNumberField(10, 5);
  EXPECT_DOUBLE_EQ(setupInput().fieldNumber, c.number) << c.keys;
  EXPECT_EQ(setupInput().fieldInteger, c.integer) << c.keys;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, NumberInput,
    ::testing::Values(NumberCase{"1234,567\r", 1234.5, 1235}, NumberCase{"2.5\r", 2.5, 3},
                      NumberCase{"-2.5\r", -2.5, -3}, NumberCase{"1K2\r", 2, 2},
                      NumberCase{std::string("12\0K3\r", 6), 13, 13},  // Left deletes
                      NumberCase{"1a2b\r", 12, 12}, NumberCase{"1.2.3\r", 0, 0},
                      NumberCase{"-\r", 0, 0}, NumberCase{"\r", 0, 0},
                      NumberCase{"40000\r", 40000, -25536},  // low 16 bits
                      NumberCase{"12\x1b", 12, 12}),
    [](const ::testing::TestParamInfo<NumberCase>& p) { return ReadableName(KeysText(p.param)); });

TEST_F(SetupTest, NumberInputEscSetsCancelled) {
  platform::headless::PushKeys("5\x1b");
  ReadNumberField(10, 5);
  EXPECT_TRUE(setupInput().fieldCancelled);
  // The typed digit stays on screen, and the cell after it is blank.
  EXPECT_EQ(Text(10, 5, 2), "5 ");
}

}  // namespace
}  // namespace setuptest
