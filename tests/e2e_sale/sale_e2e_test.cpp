// One sale end to end: the launcher starts the built Verkado in tmux on a
// prepared demo shop; a cashier logs in, sells three articles, pays, and the
// printed receipt, the cash book, the event log and the exit code are checked.
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/tmux_shop.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using verkado::testing::Output;
using verkado::testing::Quoted;

namespace fs = std::filesystem;

class SaleEndToEnd : public verkado::testing::TmuxShopTest {
 protected:
  void SetUp() override {
    PrepareShop("sale");
    printer_ = shop_ / "drucker.txt";
  }

  void Start() { StartTill("VERKADO_LPT1=" + Quoted(printer_.string()) + " "); }

  fs::path printer_;
};

TEST_F(SaleEndToEnd, ThreeArticlesFromLoginToReceiptAndCashBook) {
  Start();
  ASSERT_TRUE(LogIn());
  Tmux("send-keys F8 F9");  // no discount questions, quantity 1 without asking

  // The demo shop runs in bar-code mode: a number as it stands, a name after "#".
  const char* articles[][2] = {
      {"#Seife", "01 Seife"}, {"#Zahnpasta", "02 Zahnpasta"}, {"4001234500102", "03 Kaffee"}};
  for (const auto& article : articles) {
    Tmux("send-keys -l " + Quoted(article[0]));
    Tmux("send-keys Enter");
    ASSERT_TRUE(WaitForScreen(article[1]));
  }

  Tmux("send-keys F5");
  ASSERT_TRUE(WaitForScreen("Es ist kein Kunde"));
  Tmux("send-keys N");
  ASSERT_TRUE(WaitForScreen("Betrag gegeben"));
  Tmux("send-keys 20 Enter");
  ASSERT_TRUE(WaitForScreen("8.17"));  // the change
  ASSERT_TRUE(FileHolds(printer_, "BESUCHEN SIE UNS BALD WIEDER. VIELEN DANK!"));
  const std::string receipt = ReadAll(printer_);
  for (const char* line : {"01 Seife", "02 Zahnpasta", "03 Kaffee", "Rechnungsbetrag (incl. MwSt):  11.83 DM",
                           "Gegeben    :  20.00 DM", "Wechselgeld:   8.17 DM"}) {
    EXPECT_NE(receipt.find(line), std::string::npos) << line << "\n" << receipt;
  }

  const std::string dump = Output(Quoted((build_ / "tools" / "sdbtool").string()) + " dump cashbook " +
                                  Quoted((shop_ / "CBASE2.SDB").string()));
  int bookings = 0;
  for (size_t at = dump.find('{'); at != std::string::npos; at = dump.find('{', at + 1)) ++bookings;
  EXPECT_EQ(bookings, 3) << dump;
  for (const char* name : {"Seife", "Zahnpasta", "Kaffee"}) EXPECT_NE(dump.find(name), std::string::npos) << name;
  EXPECT_NE(dump.find("\"sign\":\"MEIER\""), std::string::npos) << dump;

  Tmux("send-keys F10");  // also ends the change display
  ASSERT_TRUE(WaitForScreen("till-exit=0", 15));
  const std::string log = ReadAll(shop_ / "SHOPLOG.TXT");
  for (const char* entry : {";005;Bezahlt: Rechnungsbetrag;11,83;", " gedruckt, Korb leer;"}) {
    EXPECT_NE(log.find(entry), std::string::npos) << entry << "\n" << log;
  }
}

}  // namespace
