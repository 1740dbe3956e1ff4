// A real shop from an empty directory: setup asks for the owner where there
// is no user yet, the owner logs in at the till and sells; and the scripted
// way, prepare-shop --owner with the code on standard input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/tmux_shop.h"

namespace {

namespace fs = std::filesystem;
using verkado::testing::Output;
using verkado::testing::Quoted;

class FirstOwnerEndToEnd : public verkado::testing::TmuxTest {
 protected:
  void SetUp() override {
    StartServer("owner");
    if (IsSkipped()) return;
    shop_ = fs::temp_directory_path() / socket_;
    fs::remove_all(shop_);
  }
  void TearDown() override {
    TmuxTest::TearDown();
    if (!shop_.empty()) fs::remove_all(shop_);
  }

  std::string Tool(const std::string& name) { return Quoted((build_ / "tools" / name).string()); }
  std::string Users() { return Output(Tool("sdbtool") + " dump user " + Quoted((shop_ / "USRDAT.SDB").string())); }

  // prepare-shop --owner NAME with `code` as its standard input; its exit code.
  int PrepareWithOwner(const std::string& name, const std::string& code) {
    const std::string command = "printf '%s\\n' " + Quoted(code) + " | " + Tool("prepare-shop") + " --owner " +
                                Quoted(name) + " " + Quoted(shop_.string()) + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void RunInShop(const std::string& program, const std::string& tag) {
    StartSession("cd " + Quoted(shop_.string()) + " && env TERM=tmux-256color LANG=C.UTF-8 " + program, tag);
  }

  fs::path shop_;
};

TEST_F(FirstOwnerEndToEnd, FromAnEmptyDirectoryToASale) {
  ASSERT_EQ(std::system((Tool("prepare-shop") + " " + Quoted(shop_.string()) + " >/dev/null").c_str()), 0);
  RunInShop(Quoted((build_ / "setup" / "setup").string()), "setup-exit");
  ASSERT_TRUE(WaitForScreen("Erster Start: der Inhaber"));
  EXPECT_EQ(Screen().find("Identifikation"), std::string::npos);
  Tmux("send-keys -l " + Quoted("Müller"));
  Tmux("send-keys Enter Anna Enter 4711 Enter 4712 Enter");  // the repetition differs: asked again
  ASSERT_TRUE(WaitForScreen("Fehler bei der Wiederholung!"));
  EXPECT_EQ(Screen().find("4711"), std::string::npos) << "the code is shown";
  ASSERT_TRUE(WaitUntilGone("Fehler bei der Wiederholung!"));
  Tmux("send-keys 4711 Enter 4711 Enter");
  ASSERT_TRUE(WaitForScreen("Verkado  IMPORT  EXPORT  REPORTS"));
  Tmux("send-keys Left Enter");  // "Setup beenden!"
  ASSERT_TRUE(WaitForScreen("setup-exit=0"));
  EXPECT_NE(Users().find(R"({"number":"0","firstName":"Anna","name":"Müller","code":"4711"})"), std::string::npos)
      << Users();
  struct stat st {};
  ASSERT_EQ(stat((shop_ / "USRDAT.SDB").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(ReadAll(shop_ / "SHOPLOG.TXT").find(";000;Inhaber angelegt;M\x81ller;"), std::string::npos);

  // An article of the shop's own, and the owner sells it.
  const std::string article = R"({"number":"1001","name":"Testseife","price":2.5,"vatRate":19,"stock":10})";
  ASSERT_EQ(std::system(("echo " + Quoted(article) + " | " + Tool("sdbtool") + " load article " +
                         Quoted((shop_ / "ABASE.SDB").string()))
                            .c_str()),
            0);
  KillServer();
  const fs::path printer = shop_ / "drucker.txt";
  // Setup above ran at the real pace for its 2 s message; the till's pauses
  // (the logout at the end) need not.
  RunInShop(ClockEnv() + "VERKADO_LPT1=" + Quoted(printer.string()) + " " + Tool("verkado-shop"), "till-exit");
  ASSERT_TRUE(WaitForScreen("NAME :M\xc3\xbcller", 30));
  Tmux("send-keys Enter");
  ASSERT_TRUE(WaitForScreen("CODE :"));
  Tmux("send-keys 4711 Enter");
  ASSERT_TRUE(WaitForScreen("BENUTZER:M"));
  Tmux("send-keys F8 F9");
  Tmux("send-keys -l Testseife");
  Tmux("send-keys Enter");
  ASSERT_TRUE(WaitForScreen("01 Testseife"));
  Tmux("send-keys F5");
  ASSERT_TRUE(WaitForScreen("Es ist kein Kunde"));
  Tmux("send-keys N");
  ASSERT_TRUE(WaitForScreen("Betrag gegeben"));
  Tmux("send-keys 5 Enter");
  ASSERT_TRUE(FileHolds(shop_ / "CBASE2.SDB", "Testseife"));
  const std::string book = Output(Tool("sdbtool") + " dump cashbook " + Quoted((shop_ / "CBASE2.SDB").string()));
  EXPECT_NE(book.find(R"("amount":2.5)"), std::string::npos) << book;
  EXPECT_TRUE(FileHolds(printer, "Testseife"));
  Tmux("send-keys F10");
  ASSERT_TRUE(WaitForScreen("till-exit=0", 30));
}

TEST_F(FirstOwnerEndToEnd, PrepareShopOwnerTakesTheCodeFromStandardInputOnce) {
  ASSERT_EQ(PrepareWithOwner("Müller", "geheim"), 0);
  const std::string users = Users();
  EXPECT_NE(users.find(R"({"number":"0","firstName":"","name":"Müller","code":"geheim"})"), std::string::npos)
      << users;
  struct stat st {};
  ASSERT_EQ(stat((shop_ / "USRDAT.SDB").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(fs::is_symlink(shop_ / "Verkado.EXE"));

  // A directory with users is refused and stays as it is; so are bad codes.
  const std::string before = ReadAll(shop_ / "USRDAT.SDB");
  for (const auto& [name, code] : {std::pair{"Fremd", "1"}, {"Neu", ""}, {"Neu", "12345678901"}}) {
    SCOPED_TRACE(std::string(name) + "/" + code);
    EXPECT_EQ(PrepareWithOwner(name, code), 1);
    EXPECT_EQ(ReadAll(shop_ / "USRDAT.SDB"), before);
  }
  fs::remove(shop_ / "USRDAT.SDB");
  EXPECT_EQ(PrepareWithOwner("Meier", ""), 1) << "an empty code";
  EXPECT_EQ(PrepareWithOwner("Preis\xe2\x82\xac", "1"), 1) << "a name the till's code page lacks";
  EXPECT_FALSE(fs::exists(shop_ / "USRDAT.SDB") && fs::file_size(shop_ / "USRDAT.SDB") > 0);
}

}  // namespace
