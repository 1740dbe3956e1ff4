// A fresh shop directory made current for one test and removed afterwards,
// plus whole-file helpers for the assertions.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace verkado::testing {

struct TempShop {
  std::string old;
  std::string path;
  TempShop() {
    old = std::filesystem::current_path().string();
    std::string templ = (std::filesystem::temp_directory_path() / "verkado-data2-XXXXXX").string();
    path = mkdtemp(templ.data());
    std::filesystem::current_path(path);
  }
  ~TempShop() {
    std::filesystem::current_path(old);
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path, ec);
  }
  TempShop(const TempShop&) = delete;
  TempShop& operator=(const TempShop&) = delete;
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
