// The launcher finds its programs beside itself, also where /proc cannot be
// read, and never runs a program that lies in the shop directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A stand-in program that notes who ran it in the shop's "ran.txt".
void StandIn(const fs::path& where, const std::string& mark) {
  std::ofstream(where) << "#!/bin/sh\necho " << mark << " >> ran.txt\nexit 0\n";
  fs::permissions(where, fs::perms::owner_all);
}

// Runs `command` in a mount namespace of its own with an empty /proc.
int WithoutProc(const std::string& command) {
  return std::system(("unshare -m /bin/sh -c 'mount -t tmpfs none /proc && exec " + command + "'").c_str());
}

// GCC names an AddressSanitizer build by a macro, clang by a feature.
constexpr bool kAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
    __has_feature(address_sanitizer);
#else
    false;
#endif

TEST(Launcher, WithoutProcItRunsTheTillBesideItselfNeverTheShops) {
  // The leak checker of a sanitizer build ends every program without /proc;
  // the optimised build runs this test.
  if (kAddressSanitizer) GTEST_SKIP() << "a sanitizer build cannot run without /proc";
  if (std::system("unshare -m /bin/sh -c 'mount -t tmpfs none /proc' 2>/dev/null") != 0)
    GTEST_SKIP() << "no mount namespace here to hide /proc in";
  verkado::testing::TempDir dir;
  const fs::path root = dir.path, bin = root / "bin", shop = root / "shop";
  fs::create_directories(bin);
  fs::create_directories(shop);
  fs::copy_file(fs::path(verkado::testing::BuildDir()) / "tools" / "verkado-shop", bin / "verkado-shop");
  StandIn(bin / "Verkado", "bin");
  StandIn(shop / "Verkado", "shop");
  struct Case {
    const char* what;
    std::string command;
    int exitCode;
    std::string ran;
  };
  const Case cases[] = {
      {"called by its path", bin.string() + "/verkado-shop " + shop.string(), 0, "bin\n"},
      {"found in PATH", "env PATH=" + bin.string() + " verkado-shop " + shop.string(), 0, "bin\n"},
      // Only a relative PATH entry: the launcher cannot tell where it lies.
      {"found through PATH=.", "env -C " + bin.string() + " PATH=. verkado-shop " + shop.string(), 256, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(shop / "ran.txt");
    EXPECT_EQ(WithoutProc(c.command), c.exitCode);
    std::ifstream in(shop / "ran.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.ran);
  }
}

}  // namespace
