// The shipped console keymap parses with loadkeys and gives Ctrl+F1..F12 the
// xterm sequences, in key order.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "tests/support/paths.h"

namespace {

TEST(ConsoleKeymap, CtrlFunctionKeysSendXtermSequences) {
  if (std::system("command -v loadkeys >/dev/null 2>&1") != 0) GTEST_SKIP() << "loadkeys not installed";
  // --mktable only parses and prints the table; nothing is loaded.
  const std::string command = "loadkeys --mktable " + verkado::testing::SourceDir() +
                              "/tools/linux-console-ctrl-fkeys.map 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string table;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) table.append(buf.data(), n);
  ASSERT_EQ(pclose(p), 0) << table;

  // The strings appear as C character lists: '\033', '[', '1', ';', '5', 'P', 0,
  auto asChars = [](const std::string& seq) {
    std::string s = "'\\033', ";
    for (char c : seq) s += std::string("'") + c + "', ";
    return s + "0,";
  };
  const char* sequences[] = {"[1;5P",  "[1;5Q",  "[1;5R",  "[1;5S",  "[15;5~", "[17;5~",
                             "[18;5~", "[19;5~", "[20;5~", "[21;5~", "[23;5~", "[24;5~"};
  size_t at = 0;
  for (const char* seq : sequences) {
    const size_t found = table.find(asChars(seq), at);
    ASSERT_NE(found, std::string::npos) << seq << "\n" << table;
    at = found + 1;
  }
  // Ctrl+F1 (key code 59) and Ctrl+F12 (88) carry the first and last of them.
  const size_t ctrl = table.find("ctrl_map[NR_KEYS]");
  ASSERT_NE(ctrl, std::string::npos);
  auto entry = [&](int keycode) {
    size_t pos = table.find('{', ctrl) + 1;
    for (int i = 0; i < keycode; ++i) pos = table.find(',', pos) + 1;
    const size_t begin = table.find("0x", pos);
    return std::stoi(table.substr(begin, 6), nullptr, 16);
  };
  const int f100 = 0xf16d;  // the function-key slot of F100
  for (int k = 0; k < 10; ++k) EXPECT_EQ(entry(59 + k), f100 + k) << "Ctrl+F" << k + 1;
  EXPECT_EQ(entry(87), f100 + 10);
  EXPECT_EQ(entry(88), f100 + 11);
}

}  // namespace
