// Reading and writing the three advertising lines.
#include "common/filenames.h"
#include "setup/advertising.h"

#include "platform/files.h"

namespace verkado {

namespace {
constexpr size_t kLineWidth = 80;
}  // namespace

AdvertisingLines ReadAdvertising() {
  AdvertisingLines lines;
  dos::TextFile file;
  if (!file.OpenRead(files::kAdvertising)) return lines;
  std::string line;
  // Lines past the third are read and dropped; a file with fewer leaves the rest empty.
  for (size_t n = 0; file.ReadLine(line); ++n)
    if (n < lines.size()) lines[n] = line.substr(0, kLineWidth);
  file.Close();
  return lines;
}

bool WriteAdvertising(const AdvertisingLines& lines) {
  dos::TextFile file;
  if (!file.Create(files::kAdvertising)) return false;
  // Each of the three lines is written, empty ones included, cut to the same 80 characters as
  // kLineWidth on reading.
  for (const std::string& line : lines) file.WriteLine(std::string_view(line).substr(0, 80));
  file.Close();
  return true;
}

}  // namespace verkado
