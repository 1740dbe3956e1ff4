// Helpers of the setup data tests: record files written and read whole.
#pragma once
#include <string>
#include <vector>

#include "common/records.h"
#include "tests/support/temp_dir.h"

namespace verkado::testing {

template <class R>
void WriteRecords(const std::string& name, const std::vector<R>& records) {
  std::string bytes;
  for (const R& r : records) {
    const auto b = Encode(r);
    bytes.append(b.begin(), b.end());
  }
  Spit(name, bytes);
}

template <class R>
std::vector<R> ReadRecords(const std::string& name) {
  const std::string bytes = Slurp(name);
  std::vector<R> out;
  for (size_t at = 0; at + R::kSize <= bytes.size(); at += R::kSize)
    out.push_back(Decode<R>(Bytes(reinterpret_cast<const uint8_t*>(bytes.data()) + at, R::kSize)));
  return out;
}

// Lines of a CR LF text file, without their ends.
inline std::vector<std::string> TextLines(const std::string& name) {
  const std::string text = Slurp(name);
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace verkado::testing
