// The --help answer every program of the suite gives before it touches the
// terminal or the shop directory.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace verkado {

// True (after printing `text`) when the only argument is --help or -h.
inline bool AnswerHelp(int argc, char** argv, std::string_view text) {
  if (argc != 2 || (std::string(argv[1]) != "--help" && std::string(argv[1]) != "-h")) return false;
  std::fwrite(text.data(), 1, text.size(), stdout);
  return true;
}

}  // namespace verkado
