// One order end to end: login in mode "Bestellung", two articles with their
// quantities, the supplier chosen with F4, F5, the printed order list and the
// `ordered` marks with the supplier's id in the article file.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/tmux_shop.h"

namespace {

using verkado::testing::Output;
using verkado::testing::Quoted;

namespace fs = std::filesystem;

// The settings file as the till writes it by default; with it in place the
// first start already offers the working modes at login.
constexpr const char* kConfig =
    "version=2.0  [Verkado Kassensystem - Verkado Software]\r\n"
    "farbe=standard         [b/w]\r\nbetrag=DM              [EUR]\r\n"
    "rabatt=ein             [aus]\r\nmaximalrabatt=15%      [01-99]\r\n"
    "bildschirmschoner=10   [00-59]\r\nwechselgeld=05         [02-25]\r\n"
    "druckfunktion=ein      [aus]\r\ndruckerport=LPT1       [LPT2/3/COM1/2]\r\n"
    "livesuche=ein          [aus]\r\noptimierung=ein        [aus]\r\n"
    "abschluss=aus          [ein]\r\nspiegeldisk=aus        [ein]\r\n"
    "warenwirtschaft=ein    [aus]\r\nbarcodemodus=aus       [ein]\r\n"
    "barcodeautoreturn=00   [00-15]\r\nbarcodeautoeinzel=aus  [ein]\r\n"
    "kundendatenbank=ein    [aus]\r\nlogo=ein               [aus]\r\n"
    "lowmwst=07%            [00-25]\r\nhighmwst=16%           [00-25]\r\n"
    "schublade=aus          [ein]\r\nanschluss=COM2         [COM1]\r\n"
    "tagesabschluss=aus     [ein]\r\ngeburtstagsmail=7      [0-7]\r\n";

class OrderEndToEnd : public verkado::testing::TmuxShopTest {
 protected:
  void SetUp() override {
    PrepareShop("order");
    printer_ = shop_ / "drucker.txt";
    std::ofstream(shop_ / "VERKADO.INI", std::ios::binary) << kConfig;
  }

  // Types an article name, Enter, then the quantity asked for.
  void Order(const std::string& name, const std::string& quantity, const std::string& shown) {
    Tmux("send-keys -l " + Quoted(name));
    Tmux("send-keys Enter");
    ASSERT_TRUE(WaitForScreen("Wieviele Bestellen?"));
    Tmux("send-keys " + quantity + " Enter");
    ASSERT_TRUE(WaitForScreen(shown));
  }

  fs::path printer_;
};

TEST_F(OrderEndToEnd, TwoArticlesOrderedFromTheDairy) {
  StartTill("VERKADO_LPT1=" + Quoted(printer_.string()) + " ");
  ASSERT_TRUE(WaitForScreen("MODUS:Kasse", 15));
  Tmux("send-keys Down");
  ASSERT_TRUE(WaitForScreen("MODUS:Bestellung"));
  Tmux("send-keys Enter");
  ASSERT_TRUE(WaitForScreen("NAME :Meier"));
  Tmux("send-keys Enter");
  ASSERT_TRUE(WaitForScreen("CODE :"));
  Tmux("send-keys 1000 Enter");
  ASSERT_TRUE(WaitForScreen("BENUTZER:MEIER", 15));

  Order("Butter", "5", "01 Butter 250 g");
  Order("Kaffee", "3", "02 Kaffee 500 g");
  ASSERT_TRUE(WaitForScreen("  3 Stk."));

  Tmux("send-keys F4");
  ASSERT_TRUE(WaitForScreen("LIEFERANTEN-Datenbank"));
  ASSERT_TRUE(WaitForScreen("Molkerei Alpenblick GmbH,Kempten,"));
  Tmux("send-keys Enter");
  ASSERT_TRUE(WaitForScreen("LIEF.:Molkerei Alpenblick GmbH"));

  Tmux("send-keys F5");
  // The demo supplier has no contact person, the line the question looks at.
  ASSERT_TRUE(WaitForScreen("Lieferant ist nicht"));
  Tmux("send-keys N");
  ASSERT_TRUE(FileHolds(printer_, "Hiermit bestellen wir die folgenden Artikel:"));
  ASSERT_TRUE(FileHolds(printer_, "Kaffee 500 g"));
  const std::string printed = ReadAll(printer_);
  for (const char* line : {"Molkerei Alpenblick GmbH", "Wiesenweg 3", "87435 Kempten", "B E S T E L L U N G",
                           "Unsere Kundennummer:K-1000", "Butter 250 g"}) {
    EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
  }

  Tmux("send-keys F10");
  ASSERT_TRUE(WaitForScreen("till-exit=0", 20));
  const std::string articles = Output(Quoted((build_ / "tools" / "sdbtool").string()) + " dump article " +
                                      Quoted((shop_ / "ABASE.SDB").string()));
  std::istringstream lines(articles);
  int ordered = 0;
  for (std::string line; std::getline(lines, line);) {
    const bool isOrdered = line.find("\"ordered\":true") != std::string::npos;
    const bool wanted = line.find("Butter 250 g") != std::string::npos || line.find("Kaffee 500 g") != std::string::npos;
    EXPECT_EQ(isOrdered, wanted) << line;
    if (wanted) {
      EXPECT_NE(line.find("\"supplierId\":\"MOLKEREI\""), std::string::npos) << line;
      EXPECT_NE(line.find("\"stock\":" + std::string(line.find("Butter") != std::string::npos ? "25" : "20")),
                std::string::npos) << line;  // an order changes no stock
    }
    ordered += isOrdered;
  }
  EXPECT_EQ(ordered, 2) << articles;
  const std::string log = ReadAll(shop_ / "SHOPLOG.TXT");
  for (const char* entry : {";211;Bestellung Art.Nr.:4001234500010;5;", ";012;Lieferant:Molkerei Alpenblick GmbH ;;"}) {
    EXPECT_NE(log.find(entry), std::string::npos) << entry << "\n" << log;
  }
}

}  // namespace
