// Seeded random lines through the parser, the conversions and the record
// encoders: nothing may crash, throw or produce a record the files cannot
// hold. The default run takes a fixed count of lines (VERKADO_FUZZ_LINES) from
// a fixed seed (VERKADO_FUZZ_SEED replays another), so it is deterministic;
// VERKADO_FUZZ_SECONDS turns it into a time-boxed long run instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "common/real48.h"
#include "setup/csv_export.h"
#include "setup/csv_import.h"
#include "setup/csv_line.h"

namespace verkado {
namespace {

uint64_t FuzzSeed() {
  const char* s = std::getenv("VERKADO_FUZZ_SEED");
  return s ? std::strtoull(s, nullptr, 10) : 20001423;
}

double FuzzSeconds() {
  const char* s = std::getenv("VERKADO_FUZZ_SECONDS");
  return s ? std::atof(s) : 0.0;
}

long FuzzLines() {
  const char* s = std::getenv("VERKADO_FUZZ_LINES");
  return s ? std::atol(s) : 100'000;
}

// Lines biased towards what matters: separators, digits, signs, commas,
// exponents, blanks, binary bytes and lengths around 255.
std::string RandomLine(std::mt19937_64& rng) {
  static constexpr char kChars[] = ";;;;0123456789  ,,..--++eE\x00\x01\xff\xe1\x84\r\x7f" "abcXYZ";
  static const std::string alphabet(kChars, sizeof kChars - 1);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<size_t> len(0, kind(rng) == 0 ? 600 : 60);
  const size_t n = len(rng);
  std::string line;
  line.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (kind(rng) == 0) line += static_cast<char>(rng() & 0xff);
    else line += alphabet[rng() % alphabet.size()];
  }
  return line;
}

void CheckParse(const std::string& line) {
  const auto fields = ParseCsvLine(line);
  const std::string cut = line.substr(0, kCsvLineMax);
  const auto semicolons = static_cast<size_t>(std::count(cut.begin(), cut.end(), ';'));
  const size_t expected = semicolons + (!cut.empty() && cut.back() != ';' ? 1 : 0);
  ASSERT_EQ(fields.size(), expected) << line;
  std::string joined;
  for (const auto f : fields) {
    joined += f;
    joined += ';';
  }
  if (!cut.empty() && cut.back() != ';') joined.pop_back();
  ASSERT_EQ(joined, cut);
}

void CheckConversions(const std::string& field) {
  const double a = Amount(field);
  ASSERT_NO_THROW(EncodeReal48(a)) << field;
  const int32_t w = WholeNumber(field);
  // Only a plain optionally signed number after blanks is read.
  if (w != 0) {
    const auto start = field.find_first_not_of(' ');
    ASSERT_NE(start, std::string::npos);
    const char* begin = field.c_str() + start;
    char* end = nullptr;
    ASSERT_EQ(std::strtoll(begin, &end, 10), w) << field;
    ASSERT_EQ(*end, '\0') << field;
  }
  ASSERT_EQ(WholeNumber16(field), static_cast<int16_t>(static_cast<uint16_t>(w)));
  const std::string compact = CompactText(field, 16);
  ASSERT_LE(compact.size(), 16u);
  ASSERT_EQ(compact.find(' '), std::string::npos);
}

void CheckRecords(const std::string& line) {
  const auto fields = ParseCsvLine(line);
  bool corrected = false;
  const ArticleRecord a = ArticleFromFields(fields, corrected);
  ASSERT_EQ(a.name.size(), fields.size() >= 2 ? 30u : 0u);
  ASSERT_LE(a.vatRate, 16);
  ASSERT_NO_THROW(Encode(a));
  ASSERT_LE(ArticleLine(a).size(), kCsvLineMax);
  ASSERT_NO_THROW(Encode(SupplierFromFields(fields)));
  CustomerRecord c;
  CustomerFromFields(fields, c);
  ASSERT_NO_THROW(Encode(c));
  UserRecord u;
  UserFromFields(fields, u);
  ASSERT_NO_THROW(Encode(u));
}

// Runs until `lines` are done, or while the time box lasts when one is set.
TEST(CsvFuzz, SeededLines) {
  const uint64_t seed = FuzzSeed();
  const double seconds = FuzzSeconds();
  const long lines = FuzzLines();
  std::printf("CSV fuzz seed: %llu (%s)\n", static_cast<unsigned long long>(seed),
              seconds > 0 ? (std::to_string(seconds) + " s").c_str()
                          : (std::to_string(lines) + " lines").c_str());
  std::fflush(stdout);
  std::mt19937_64 rng(seed);
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  auto more = [&](long done) {
    return seconds > 0 ? std::chrono::steady_clock::now() < until : done < lines;
  };
  long rounds = 0;
  while (more(rounds)) {
    for (int i = 0; i < 1000; ++i, ++rounds) {
      const std::string line = RandomLine(rng);
      ASSERT_NO_FATAL_FAILURE(CheckParse(line)) << "seed " << seed;
      ASSERT_NO_FATAL_FAILURE(CheckRecords(line)) << "seed " << seed;
      for (const auto& f : ParseCsvLine(line))
        ASSERT_NO_FATAL_FAILURE(CheckConversions(std::string(f))) << "seed " << seed;
    }
  }
  std::printf("CSV fuzz lines: %ld\n", rounds);
}

}  // namespace
}  // namespace verkado
