// What every fuzz target shares: a scratch shop directory made current once
// per process (the readers read their files from the current directory), and
// the input written there under a file's name.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

namespace fuzzshop {

inline void RemoveShop(const std::string& path) {
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(path, ec);
}

// Makes a fresh directory current and removes it when the process ends.
inline void EnterScratchShop() {
  static std::string path;
  if (!path.empty()) return;
  // Memory-backed where there is such a folder: the readers flush what they
  // write, and a flush to disk would make each input cost milliseconds.
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
  std::string templ = (base / "verkado-fuzz-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr || chdir(templ.c_str()) != 0) {
    std::perror("verkado-fuzz: scratch shop");
    std::abort();
  }
  path = templ;
  std::atexit([] { RemoveShop(path); });
}

inline void PutFile(const std::string& name, std::span<const uint8_t> bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string_view Text(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Stops the run with a report when a property of a reader does not hold.
inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "verkado-fuzz: %s\n", what);
  std::abort();
}

}  // namespace fuzzshop
