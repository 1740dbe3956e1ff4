// Whole record files and text files of a test shop, written and read through
// the same DOS-style names the programs use.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace verkado::testing {

template <class R>
void WriteRecords(std::string_view name, const std::vector<R>& records) {
  dos::RecordFile file;
  ASSERT_TRUE(file.Create(name, R::kSize)) << name;
  for (const R& r : records) file.Append(Encode(r));
  file.Close();
}

// Every whole record of the file; none when it is missing.
template <class R>
std::vector<R> ReadRecords(std::string_view name) {
  std::vector<R> out;
  dos::RecordFile file;
  if (!file.Open(name, R::kSize)) return out;
  std::vector<uint8_t> bytes(R::kSize);
  for (int64_t i = 0; i < file.Count(); ++i) {
    file.Read(i, bytes);
    out.push_back(Decode<R>(bytes));
  }
  file.Close();
  return out;
}

// The lines of a text file without their CR LF, whatever their length; an
// unended last piece is a line too. Lines ended by a bare LF stay joined, so
// a writer that forgets the CR shows.
inline std::vector<std::string> TextLines(std::string_view name) {
  const std::string path = dos::ExistingPath(name);
  std::vector<std::string> lines;
  if (path.empty()) return lines;
  const std::string text = Slurp(path);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace verkado::testing
