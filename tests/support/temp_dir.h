// A fresh temporary directory made current for one test and removed
// afterwards, plus whole-file helpers for the assertions.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace verkado::testing {

struct TempDir {
  std::string old;
  std::string path;
  TempDir() {
    old = std::filesystem::current_path().string();
    std::string templ = (std::filesystem::temp_directory_path() / "verkado-XXXXXX").string();
    path = mkdtemp(templ.data());
    std::filesystem::current_path(path);
  }
  ~TempDir() {
    std::filesystem::current_path(old);
    std::error_code ec;
    // A test may have taken the write right away to provoke failures.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

inline std::string Slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void Spit(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace verkado::testing
