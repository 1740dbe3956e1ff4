// The Debian package end to end: built by scripts/package.sh from the test
// build, free of lintian errors, unpacked into a scratch root; there only
// verkado names are on the PATH, each with a manual page and --help, and the
// installed launcher runs a sale and the Ctrl+F10 chain.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/tmux_shop.h"
#include "tests/support/paths.h"

namespace {

namespace fs = std::filesystem;
using verkado::testing::Output;
using verkado::testing::Quoted;

// std::system returns a wait status, not an exit code. A normal exit yields its code, 0 to 255.
// Any other status yields -1, so it can never equal a real exit code. Examples are death by a
// signal, or a status of -1 when no shell could be run.
int ExitCode(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test runs against its own tmux server. It also gets a scratch directory named after that
// server's socket, which holds the package, the unpacked root, the demo shop and the printer file.
class PackageEndToEnd : public verkado::testing::TmuxTest {
 protected:
  void SetUp() override {
    StartServer("package");
    // A skipped server leaves work_ empty, so TearDown removes nothing.
    if (IsSkipped()) return;
    work_ = fs::temp_directory_path() / socket_;
    // A directory left over from an earlier run under the same socket name is cleared first, so no
    // old package or shop can satisfy the checks.
    fs::remove_all(work_);
    fs::create_directories(work_ / "root");
  }
  void TearDown() override {
    TmuxTest::TearDown();
    if (!work_.empty()) fs::remove_all(work_);
  }

  fs::path work_;
};

TEST_F(PackageEndToEnd, BuiltLintedUnpackedAndSelling) {
  // package.sh is pointed at the test build and prints the path of the .deb on stdout. Its stderr
  // goes to package.log, which is printed only if no package file appears.
  const std::string deb =
      Output("VERKADO_PACKAGE_BUILD=" + Quoted(build_.string()) + " bash " +
             Quoted((fs::path(verkado::testing::SourceDir()) / "scripts" / "package.sh").string()) + " " +
             Quoted((work_ / "out").string()) + " 2>" + Quoted((work_ / "package.log").string()));
  // Trailing newlines are cut off: for "x.deb\n" the last other character is at index 4, so
  // substr(0, 5) gives "x.deb". Output that is empty or only newlines gives npos + 1 = 0, which is
  // an empty path, and the assertion below then fails.
  const fs::path package = deb.substr(0, deb.find_last_not_of('\n') + 1);
  ASSERT_TRUE(fs::is_regular_file(package)) << deb << ReadAll(work_ / "package.log");
  EXPECT_EQ(package.extension(), ".deb");

  const std::string lintian = Output("lintian " + Quoted(package.string()) + " 2>&1");
  // Lintian error lines begin with "E: ". After the first line each is preceded by a newline, and
  // the first line is checked by the next expectation.
  EXPECT_EQ(lintian.find("\nE: "), std::string::npos) << lintian;
  EXPECT_FALSE(lintian.starts_with("E: ")) << lintian;

  const fs::path root = work_ / "root";
  // dpkg -x only extracts the files into root; nothing is installed and no maintainer script runs.
  ASSERT_EQ(ExitCode("dpkg -x " + Quoted(package.string()) + " " + Quoted(root.string())), 0);
  int commands = 0;
  for (const auto& entry : fs::directory_iterator(root / "usr" / "bin")) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++commands;
    EXPECT_TRUE(name.starts_with("verkado"));
    // This is an assertion, because read_symlink throws on an entry that is not a symlink.
    ASSERT_TRUE(fs::is_symlink(entry.path()));
    EXPECT_TRUE(fs::read_symlink(entry.path()).string().starts_with("../lib/verkado/"));
    EXPECT_TRUE(fs::is_regular_file(root / "usr/share/man/man1" / (name + ".1.gz")));
    EXPECT_EQ(ExitCode(Quoted(entry.path().string()) + " --help >/dev/null"), 0);
  }
  // A lower bound keeps the loop from passing on an empty or nearly empty bin directory.
  EXPECT_GE(commands, 6);
  for (const char* shared : {"usr/share/verkado/linux-console-ctrl-fkeys.map", "usr/share/verkado/HILFE.TXT",
                             "usr/share/doc/verkado/README.md.gz", "usr/share/doc/verkado/copyright"}) {
    EXPECT_TRUE(fs::is_regular_file(root / shared)) << shared;
  }

  // A shop prepared and run by the installed programs only.
  const fs::path bin = root / "usr" / "bin", shop = work_ / "laden", printer = work_ / "drucker.txt";
  ASSERT_EQ(ExitCode(Quoted((bin / "verkado-prepare-shop").string()) + " --demo " + Quoted(shop.string()) +
                     " >/dev/null"),
            0);
  // The demo shop's program must link to the unpacked binary by absolute path, so the session
  // below runs the packaged program and not one from the build tree.
  EXPECT_EQ(fs::read_symlink(shop / "Verkado.EXE"), fs::absolute(root / "usr/lib/verkado/Verkado"));
  // VERKADO_LPT1 sends LPT1 output to a plain file, so the printed receipt can be read back below.
  StartSession("env TERM=tmux-256color LANG=C.UTF-8 VERKADO_LPT1=" + Quoted(printer.string()) + " " +
                   Quoted((bin / "verkado-shop").string()) + " " + Quoted(shop.string()),
               "till-exit");
  // An ASSERT inside the lambda returns only from the lambda. Each call is therefore wrapped in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  const auto logIn = [&] {
    ASSERT_TRUE(WaitForScreen("MODUS:Kasse", 30));
    Tmux("send-keys Enter");
    ASSERT_TRUE(WaitForScreen("NAME :Meier"));
    Tmux("send-keys Enter");
    ASSERT_TRUE(WaitForScreen("CODE :"));
    Tmux("send-keys 1000 Enter");
    ASSERT_TRUE(WaitForScreen("BENUTZER:MEIER"));
  };
  ASSERT_NO_FATAL_FAILURE(logIn());
  Tmux("send-keys F8 F9");
  // -l sends the text literally, so the '#' and the word are not read as tmux key names.
  Tmux("send-keys -l '#Seife'");
  Tmux("send-keys Enter");
  ASSERT_TRUE(WaitForScreen("01 Seife"));
  Tmux("send-keys F5");
  ASSERT_TRUE(WaitForScreen("Es ist kein Kunde"));
  Tmux("send-keys N");
  ASSERT_TRUE(WaitForScreen("Betrag gegeben"));
  Tmux("send-keys 5 Enter");
  // The sale must reach both the printer file and the shop's data file before the till is ended.
  ASSERT_TRUE(FileHolds(printer, "Seife"));
  ASSERT_TRUE(FileHolds(shop / "CBASE2.SDB", "Seife"));
  Tmux("send-keys F10");
  ASSERT_TRUE(WaitForScreen("till-exit=0", 30));

  // The Ctrl+F10 chain: setup beside the installed till, then the till again.
  KillServer();
  StartSession("env TERM=tmux-256color LANG=C.UTF-8 VERKADO_LPT1=" + Quoted(printer.string()) + " " +
                   Quoted((bin / "verkado-shop").string()) + " " + Quoted(shop.string()),
               "till-exit");
  ASSERT_NO_FATAL_FAILURE(logIn());
  Tmux("send-keys C-F10");
  ASSERT_TRUE(WaitForScreen("Setup 2.02", 30));
  Tmux("send-keys Left Enter");
  ASSERT_NO_FATAL_FAILURE(EndTheTillAgain());
}

}  // namespace
