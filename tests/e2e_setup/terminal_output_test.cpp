// What setup shows on a real terminal (tmux), not only in its cell buffer:
// messages before a timed wait and the progress of a long import.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/tmux_shop.h"

namespace {

namespace fs = std::filesystem;

class SetupOnTheTerminal : public verkado::testing::TmuxShopTest {
 protected:
  void SetUp() override { PrepareShop("setupterm"); }

  // Runs `program` of the build in the shop under the terminal type `term`;
  // the pane shows "<name>-exit=<code>" after it.
  void Start(const std::string& program, const std::string& term = "tmux-256color") {
    const fs::path path = build_ / program;
    ASSERT_TRUE(fs::exists(path)) << path;
    StartSession("cd " + verkado::testing::Quoted(shop_.string()) + " && env TERM=" + term +
                     " LANG=C.UTF-8 " + verkado::testing::Quoted(path.string()),
                 path.filename().string() + "-exit");
  }

  void StartSetupAsMaster() {
    ASSERT_NO_FATAL_FAILURE(Start("setup/setup"));
    ASSERT_TRUE(WaitForScreen("Identifikation"));
    Tmux("send-keys Meier Enter");
    ASSERT_TRUE(WaitForScreen("CODE:"));
    Tmux("send-keys 1000 Enter");
    ASSERT_TRUE(WaitForScreen("Setup 2.02"));
  }

  // Opens menu `right` places right of the first and chooses entry 1 + `down`.
  void Choose(int right, int down) {
    for (int i = 0; i < right; ++i) Tmux("send-keys Right");
    Tmux("send-keys Enter");
    for (int i = 0; i < down; ++i) Tmux("send-keys Down");
    Tmux("send-keys Enter");
  }
};

// The customer import without its CSV file beeps, shows its line for three
// seconds and goes back to the menu without a key.
TEST_F(SetupOnTheTerminal, TheMessageBeforeAWaitIsShown) {
  ASSERT_NO_FATAL_FAILURE(StartSetupAsMaster());
  Choose(1, 1);  // IMPORT, "Kundendaten Import"
  ASSERT_TRUE(WaitForScreen("(J/N)"));  // the demo shop has customers
  Tmux("send-keys j");
  EXPECT_TRUE(WaitForScreen("Es wurden keine importierbaren Daten gefunden (EXKUNDEN.CSV)", 3));
  EXPECT_TRUE(WaitUntilGone("importierbaren", 10));
}

// A supplier that cannot be deleted (the scratch file cannot be made) says
// so for two seconds before the list is drawn again.
TEST_F(SetupOnTheTerminal, TheDeletionFailureIsShown) {
  fs::create_directory(shop_ / "LBASE.TMP");
  ASSERT_NO_FATAL_FAILURE(StartSetupAsMaster());
  Choose(0, 5);  // Verkado, "Lieferantenverwaltung"
  ASSERT_TRUE(WaitForScreen("Lieferanten Manager"));
  Tmux("send-keys F3");
  ASSERT_TRUE(WaitForScreen("wirklich l\xc3\xb6schen"));
  Tmux("send-keys j");
  EXPECT_TRUE(WaitForScreen("! Dieser Datensatz konnte nicht gel\xc3\xb6scht werden !", 2));
}

// A long import shows its help lines while the file is read and its bar
// while the records are written, not only the end.
TEST_F(SetupOnTheTerminal, ALongImportShowsItsProgressAsItGoes) {
  {
    // Long enough that the bar is still under way after a few looks at the
    // screen, however fast the import has become.
    std::ofstream csv(shop_ / "improduk.csv", std::ios::binary);
    for (int i = 0; i < 1'000'000; ++i) csv << i << ";Artikel " << i << ";7;1,99;5;;;;0,99;\r\n";
  }
  ASSERT_NO_FATAL_FAILURE(StartSetupAsMaster());
  Choose(1, 0);  // IMPORT, "Artikeldaten Import"
  EXPECT_TRUE(WaitForScreen([](const std::string& s) {
    return s.find("Aufbau der Quelldatei") != std::string::npos &&
           s.find("IMPORT erfolgreich") == std::string::npos;
  }, "no help lines before the end"));
  // Part of the bar filled, part still shaded: the run is seen under way.
  EXPECT_TRUE(WaitForScreen([](const std::string& s) {
    return s.find("IMPORT...\xe2\x94\x9c\xe2\x96\x88") != std::string::npos &&
           s.find("\xe2\x96\x91\xe2\x94\xa4") != std::string::npos;
  }, "no bar under way", 60));
  EXPECT_TRUE(WaitForScreen("IMPORT erfolgreich beendet", 120));
}

// On a terminal that keeps the last screen (no alternate screen, as the
// Linux console), a screen cleared at the end is seen cleared.
TEST_F(SetupOnTheTerminal, SetupsClearedScreenIsSeenCleared) {
  ASSERT_NO_FATAL_FAILURE(Start("setup/setup", "linux"));
  ASSERT_TRUE(WaitForScreen("Identifikation"));
  Tmux("send-keys Enter");  // the empty name: exit code 3
  ASSERT_TRUE(WaitForScreen("setup-exit=3"));
  EXPECT_EQ(Screen().find("Identifikation"), std::string::npos) << Screen();
}

TEST_F(SetupOnTheTerminal, BuchwandsClearedScreenIsSeenCleared) {
  ASSERT_NO_FATAL_FAILURE(Start("converter/BUCHWAND", "linux"));  // no CBASE.SDB in the shop
  ASSERT_TRUE(WaitForScreen("SORRY! Die Datei Cbase.sdb"));
  Tmux("send-keys Escape");
  ASSERT_TRUE(WaitForScreen("BUCHWAND-exit=0"));
  EXPECT_EQ(Screen().find("SORRY!"), std::string::npos) << Screen();
}

}  // namespace
