// Kills a child process at random moments while it promotes articles or
// inserts basket lines, and checks that the real file is always whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "common/articles.h"
#include "common/basket.h"
#include "tests/support/temp_dir.h"

namespace verkado {
namespace {

using verkado::testing::Slurp;
using verkado::testing::Spit;
using verkado::testing::TempDir;

// Each crash test forks and kills this many children.
constexpr int kRounds = 200;

// Whole records are cut out and sorted so that contents can be compared in any order; a trailing
// partial record is left out.
std::vector<std::string> SortedRecords(const std::string& bytes, size_t size) {
  std::vector<std::string> out;
  for (size_t at = 0; at + size <= bytes.size(); at += size) out.push_back(bytes.substr(at, size));
  std::sort(out.begin(), out.end());
  return out;
}

// Runs `work` forever in a child, kills it after a random pause, `rounds` times,
// and hands the survivors to `check` after each kill.
template <class Work, class Check> void KillRepeatedly(Work work, Check check) {
  // The fixed seed makes the pauses, 0 to 20 ms, the same on every run.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pauseMicros(0, 20000);
  for (int round = 0; round < kRounds; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        // The child never returns on its own; an exception exits with status 3, which the signal
        // check then reports.
        for (;;) work();
      } catch (...) {
        _exit(3);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the worker stopped by itself in round " << round;
    check(round);
    // An ASSERT inside check leaves only the lambda, so a fatal failure is checked here to stop
    // the rounds.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(Crash, PromotionNeverLeavesABrokenMaster) {
  TempDir dir;
  std::string master;
  // 2000 articles give a promotion limit of 200, so promoting the last record always moves it.
  for (int i = 0; i < 2000; ++i) {
    ArticleRecord a;
    a.number = std::to_string(i);
    a.name = "Artikel " + std::to_string(i);
    a.price = i;
    const auto b = Encode(a);
    master.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  Spit("ABASE.SDB", master);
  const auto expected = SortedRecords(master, ArticleRecord::kSize);
  KillRepeatedly(
      [] {
        // Each child starts from the parent, where the article file is closed, and opens the
        // master itself.
        if (!ArticleFile().IsOpen()) OpenArticleFile();
        PromoteArticle(ArticleCount() - 1);
      },
      [&](int round) {
        ASSERT_TRUE(std::filesystem::exists("ABASE.SDB")) << round;
        const std::string now = Slurp("ABASE.SDB");
        ASSERT_EQ(now.size() % ArticleRecord::kSize, 0u) << round;
        // Wherever the kill struck, the master has to exist, hold only whole records and contain
        // exactly the original records in some order.
        ASSERT_EQ(SortedRecords(now, ArticleRecord::kSize), expected) << round;
      });
}

TEST(Crash, InsertionNeverLeavesABrokenBasket) {
  TempDir dir;
  ASSERT_TRUE(StartBasket());
  // Closed so that each forked child opens the basket itself.
  BasketFile().Close();
  KillRepeatedly(
      [] {
        if (!BasketFile().IsOpen()) BasketFile().Open("warenkrb.tmp", BasketRecord::kSize);
        BasketRecord line;
        // Each line is named after the count before its insertion, so with newest first, record k
        // of n reads Zeile n-1-k; a lost, doubled or half-written line breaks that sequence.
        line.name = "Zeile " + std::to_string(BasketCount());
        line.quantity = 1;
        InsertBasketLine(line);
      },
      [&](int round) {
        ASSERT_TRUE(std::filesystem::exists("WARENKRB.TMP")) << round;
        const std::string now = Slurp("WARENKRB.TMP");
        ASSERT_EQ(now.size() % BasketRecord::kSize, 0u) << round;
        // Newest first, numbered from the oldest: a whole basket has no gap.
        const auto n = static_cast<int64_t>(now.size() / BasketRecord::kSize);
        for (int64_t k = 0; k < n; ++k) {
          const auto line = Decode<BasketRecord>(
              std::span(reinterpret_cast<const uint8_t*>(now.data()) + k * 68, BasketRecord::kSize));
          ASSERT_EQ(line.name, "Zeile " + std::to_string(n - 1 - k)) << round;
        }
      });
}

}  // namespace
}  // namespace verkado
