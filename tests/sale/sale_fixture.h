// Shared set-up of the sale tests: a temporary shop directory, the headless
// console in the till's work window, a fixed clock and recorded tones.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/articles.h"
#include "common/basket.h"
#include "common/log.h"
#include "common/records.h"
#include "common/settings.h"
#include "common/users.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "pos/session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/paths.h"

namespace verkado::testing {

// Builds a master record with 10 in stock and a VAT rate of 16 unless given; stock and VAT are
// narrowed to int16_t, so values outside its range wrap.
inline ArticleRecord Article(std::string number, std::string name, double price, int stock = 10,
                             int vat = 16) {
  ArticleRecord a;
  a.number = std::move(number);
  a.name = std::move(name);
  a.price = price;
  a.stock = static_cast<int16_t>(stock);
  a.vatRate = static_cast<int16_t>(vat);
  return a;
}

// Builds a basket line whose lineTotal is unitPrice times quantity, worked out in double before
// quantity is narrowed; Line("Zucker", 1.0, 1) gives a total of 1.0 and no order number.
inline BasketRecord Line(std::string name, double unitPrice, int quantity, int vat = 16,
                         std::string orderNumber = "") {
  BasketRecord b;
  b.name = std::move(name);
  b.orderNumber = std::move(orderNumber);
  b.unitPrice = unitPrice;
  b.quantity = static_cast<int16_t>(quantity);
  b.vatRate = static_cast<int16_t>(vat);
  b.lineTotal = unitPrice * quantity;
  return b;
}

// Names in the master are stored filled to 30 characters.
inline std::string Name30(std::string name) {
  // resize pads a short name with spaces and cuts a longer one to its first 30 characters.
  name.resize(30, ' ');
  return name;
}

class SaleTest : public ::testing::Test {
 protected:
  // Runs in dependency order: the settings are reset before the colour scheme is taken from them,
  // and the session is reset before the user is set. The event log is opened before the article,
  // user and basket files. An ASSERT failing here ends the test before its body runs.
  void SetUp() override {
    platform::headless::Reset();
    platform::headless::SetIdlePollLimit(200000);
    platform::Window(2, 2, 77, 23);
    platform::testclock::Set({2000, 7, 15, 9, 5, 3, 7, 6}, 0);
    platform::testsound::Record(true);
    platform::testsound::Clear();
    settings() = Settings{};
    ApplyColourScheme(settings());
    session() = SessionState{};
    session().currentUserName = "Anna";
    session().currentUserNumber = "0007";
    session().userActive = true;
    OpenEventLog();
    ASSERT_TRUE(CreateArticleFile());
    bool created = false;
    ASSERT_TRUE(OpenUserFile(created));
    ASSERT_TRUE(StartBasket());
  }
  // Closes the log and releases the fixed clock, so the next test starts from its own SetUp.
  void TearDown() override {
    CloseEventLog();
    platform::testclock::Release();
  }

  // Writes each record at its own index from 0 and never shortens the file, so tests that need a
  // fresh master call CreateArticleFile first.
  void Master(const std::vector<ArticleRecord>& articles) {
    for (size_t i = 0; i < articles.size(); ++i) WriteArticle(static_cast<int64_t>(i), articles[i]);
  }
  // Inserts the lines in the order given and marks the basket as not empty, even when the list is
  // empty.
  void Basket(const std::vector<BasketRecord>& oldestFirst) {
    for (const BasketRecord& b : oldestFirst) ASSERT_TRUE(InsertBasketLine(b));
    session().basketNotEmpty = true;
  }
  // Work-window row r as text, columns 1-76.
  static std::string Row(int r) { return platform::RowText(r + 1).substr(1, 76); }
  // Shifts both coordinates by one, in the same way as Row.
  static platform::Cell CellAt(int c, int r) { return platform::CellAt(c + 1, r + 1); }
  // Returns a readable marker instead of the contents when the file does not exist, so a
  // comparison fails with the file's name.
  static std::string ReadFile(const std::string& name) {
    const std::string path = dos::ExistingPath(name);
    if (path.empty()) return "<missing " + name + ">";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // An unreadable golden file gives an empty string, not an error.
  static std::string Golden(const std::string& name) {
    std::ifstream in(verkado::testing::SourceDir() + "/tests/sale/golden/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string ShopLog() { return ReadFile("shoplog.txt"); }

  // Declared before dir_, so that it is built first and dir_ can take its path.
  TempDir shop_;  // current for the whole test
  std::filesystem::path dir_{shop_.path};
};

}  // namespace verkado::testing
