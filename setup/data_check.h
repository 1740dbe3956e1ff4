// The database check of setup: which data files open, how many records the
// record files hold, and the version texts of the shared units.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace verkado {

struct CheckedFile {
  int row;
  std::string_view listName;
  std::string_view description;
  std::string_view openName;
  size_t recordSize;  // 0: a text file
};
// In the order of the list on screen.
std::span<const CheckedFile> CheckedFiles();

// The records of a record file, 0 for a text file that opens; nullopt when
// the file does not open.
std::optional<int64_t> CheckFile(const CheckedFile& file);

// The status text written at column 17 of a file's row.
std::string StatusText(const CheckedFile& file, std::optional<int64_t> result);

void DatabaseCheck();

}  // namespace verkado
