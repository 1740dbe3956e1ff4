// The new-article form: appends an article to files::kArticles, or enters an
// existing article's data anew when its number is typed.
#include <string_view>

#include "common/articles.h"
#include "common/filenames.h"
#include "common/question.h"
#include "common/records.h"
#include "common/texts.h"
#include "platform/console.h"
#include "setup/setup.h"
#include "setup/setup_screen.h"

namespace verkado {
namespace {

using namespace platform;

constexpr int kInputColumn = 27;
constexpr std::string_view kLabels[] = {
    "ARTIKELNUMMER [15 Zeichen]", "ARTIKELNAME [30 Zeichen]  ", "EINZELPREIS               ",
    "MEHRWERTSTEUERSATZ        ", "VORHANDENE ST\x9a" "CKZAHL      ", "LIEFERANTEN-ID-Nr.        ",
    "BESTELLNUMMER             ", "BESTELLT?                 ", "EINKAUFSPREIS             "};

void InputColours() {
  TextColor(Yellow);
  TextBackground(Red);
}

void MessageColours() {
  TextColor(Yellow);
  TextBackground(Green);
}

// Rows 5 to 13: each label, then its area or value.
void DrawFormRows(const std::string (&areas)[9]) {
  for (int i = 0; i < 9; ++i) {
    TextColor(Blue);
    TextBackground(LightGray);
    WriteAt(1, 5 + i, kLabels[i]);
    InputColours();
    // Nothing moves the cursor between the label and its area, so the area starts right after the
    // label; the labels are padded so that this is column kInputColumn.
    Write(areas[i]);
  }
}

void DrawEmptyForm() {
  const std::string areas[9] = {std::string(15, ' '), std::string(30, ' '), "        DM", "   %",
                                "     St\x81" "ck", std::string(16, '_'), std::string(20, '_'),
                                "   J/N    ", "        DM"};
  // The nine areas follow the kLabels order, one per row from 5 to 13; ShowArticle and
  // ReadArticleData keep the same order.
  DrawFormRows(areas);
}

void ShowArticle(const ArticleRecord& a) {
  // The amount and stock texts carry trailing spaces so that a short value also covers the unit
  // text the empty form left in that area.
  const std::string areas[9] = {a.number, a.name, FormatAmount(a.price) + " DM        ",
                                std::to_string(a.vatRate) + " %",
                                std::to_string(a.stock) + " St\x81" "ck        ", a.supplierId,
                                a.orderNumber, a.ordered ? "Ja" : "Nein",
                                FormatAmount(a.purchasePrice) + " DM        "};
  DrawFormRows(areas);
}

void DrawHeader() {
  ClrScr();
  MessageColours();
  const std::string rule(76, '\xc4');
  const std::string_view rows[3] = {rule, "Einen neuen Artikel zur Datenbank hinzuf\x81gen...", rule};
  // Each of rows 1 to 3 is cleared to the line end before its text: the rule, the title, then the
  // rule again.
  for (int row = 1; row <= 3; ++row) {
    GotoXY(1, row);
    ClrEol();
    Write(rows[row - 1]);
  }
}

// Reads keys until one of `allowed`; no echo.
char ReadOneOf(std::string_view allowed) {
  for (;;) {
    const auto key = static_cast<char>(ReadKey());
    // An empty `allowed` would never return. Keys outside the set are dropped without a sound or a
    // message.
    if (allowed.find(key) != std::string_view::npos) return key;
  }
}

bool AskYes(int row, std::string_view question) {
  WriteAt(1, row, question);
  // This is true only when ReadYesNo gives an upper-case 'J'.
  return ReadYesNo() == 'J';
}

void ClearQuestionRows() {
  for (int row = 15; row <= 16; ++row) {
    GotoXY(1, row);
    ClrEol();
  }
}

double ReadNumber(int row) {
  InputColours();
  ReadNumberField(kInputColumn, row);
  // ReadNumberField leaves its result in setupInput(), so the value is read from there after the
  // call.
  return setupInput().fieldNumber;
}

int16_t ReadWholeNumber(int row) {
  // The same number field is read, but its integer form is returned and the double is dropped.
  ReadNumber(row);
  return setupInput().fieldInteger;
}

std::string ReadText(int row) {
  InputColours();
  return ReadLineField(kInputColumn, row);
}

// Asks about every stored article with this number. -1: a new article;
// -2: the user declined to change an existing one; else the one to replace.
int64_t FindArticleToReplace(const std::string& typed) {
  int64_t replace = -1;
  // Every stored article is checked, so duplicates are asked about one after another. If records 3
  // and 7 both match and both answers are yes, 7 is returned. A single no gives -2 at once.
  for (int64_t i = 0, n = ArticleCount(); i < n; ++i) {
    const ArticleRecord stored = ReadArticle(i);
    if (stored.number != typed) continue;
    ShowArticle(stored);
    InputColours();
    ClearQuestionRows();
    if (!AskYes(15, "Dieser Artikel ist bereits vorhanden! M\x94" "chten Sie diese Daten \x84ndern? (J/N)"))
      return -2;
    DrawEmptyForm();
    InputColours();
    // DrawEmptyForm blanked the number area, so the typed number is written back, cut to 15
    // characters.
    WriteAt(kInputColumn, 5, typed.substr(0, 15));
    replace = i;
  }
  return replace;
}

void ReadArticleData(ArticleRecord& a) {
  a.name = ReadText(6).substr(0, 30);
  // The name is cut to 30 characters and then padded with spaces to exactly 30.
  a.name.resize(30, ' ');
  a.price = ReadNumber(7);
  a.vatRate = ReadWholeNumber(8);
  a.stock = ReadWholeNumber(9);
  a.supplierId = ReadText(10).substr(0, 16);
  a.orderNumber = ReadText(11).substr(0, 20);
  // ReadOneOf does not echo, so the cursor is placed on the field first. Enter counts as no.
  GotoXY(kInputColumn, 12);
  const char ordered = ReadOneOf("JNjn\r");
  a.ordered = ordered == 'J' || ordered == 'j';
  InputColours();
  // The answer replaces the "J/N" area with a text of the same 10 characters.
  WriteAt(kInputColumn, 12, a.ordered ? "Bestellt  " : "- - - - - ");
  a.purchasePrice = ReadNumber(13);
}

void SaveArticle(const ArticleRecord& a, int64_t replace) {
  MessageColours();
  ClearQuestionRows();
  // A no here drops the data without a message. Only the second question decides whether anything
  // is written.
  if (!AskYes(15, "Sind diese Daten richtig? (J/N)")) return;
  if (AskYes(15, "Soll dieser Datensatz jetzt gespeichert werden? (J/N)")) {
    // A found index overwrites that record. Otherwise the record goes at ArticleCount(), just
    // after the last one.
    WriteArticle(replace >= 0 ? replace : ArticleCount(), a);
    ArticleFile().Sync();
    // The trailing spaces cover the longer question text still on row 15.
    WriteAt(1, 15, "Dieser Datensatz wurde jetzt gespeichert!                    ");
  } else {
    WriteAt(1, 15, "Dieser Datensatz wurde nicht gespeichert!                    ");
  }
}

}  // namespace

bool NewArticleForm() {
  // Without an article master at the start there is none to add to: the
  // form makes an empty one, as the till would.
  if (!ArticleFile().IsOpen() && !OpenArticleFile() && !CreateArticleFile())
    dos::RunTimeError(dos::LastIoCode() != 0 ? dos::LastIoCode() : dos::AccessDenied, files::kArticles);
  for (;;) {
    DrawHeader();
    DrawEmptyForm();
    std::string typed = ReadText(5);
    // A leading '#' is dropped, so "#123" is looked up as "123".
    if (!typed.empty() && typed[0] == '#') typed.erase(0, 1);
    const int64_t replace = FindArticleToReplace(typed);
    // If the user declined to change an existing article, the call returns true and ArticleManager
    // starts a fresh form.
    if (replace == -2) return true;
    ArticleRecord article;
    article.number = typed.substr(0, 15);
    ReadArticleData(article);
    SaveArticle(article, replace);
    // This question goes on row 16 so that the saved or not-saved message on row 15 stays visible.
    if (!AskYes(16, "Soll ein weiterer Artikel angelegt werden? (J/N)")) {
      ClrScr();
      return false;
    }
  }
}

void ArticleManager() {
  while (NewArticleForm()) {
  }
}

}  // namespace verkado
