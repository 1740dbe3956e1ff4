// Every write path of the shared files under a power cut at each of its
// steps and under a failure of each of its creates, writes, flushes and
// renames: the file is always the whole old or the whole new one, a write
// reported done survives the cut, and a failure is reported.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/faults/write_paths.h"
#include "tests/support/fault_seam.h"

namespace verkado::faults_test {
namespace {

namespace faults = testing::faults;
using faults::CutKind;
using dos::FileOp;

std::string Shown(const FileState& s) { return s ? std::to_string(s->size()) + " bytes" : "missing"; }

unsigned ModeOf(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0;
}

// A missing record file and an empty one hold the same: no records.
bool IsOld(const FileState& now, const FileState& before) {
  return now == before || (!before && now == std::string());
}

// The watched file before and after a run without faults.
struct Versions {
  FileState before;
  FileState after;
};

Versions Measure(const WritePath& path) {
  Versions v;
  BuildShop(path);
  v.before = Contents(path.watched);
  EXPECT_TRUE(path.run()) << path.name;
  DropHandles();
  v.after = Contents(path.watched);
  EXPECT_NE(v.before, v.after) << path.name << ": the write changes nothing";
  return v;
}

bool ReportsFailure(const WritePath& path) {
  try {
    return !path.run();
  } catch (const dos::IoError&) {
    return true;  // the layer's way for writes in place
  }
}

class WritePaths : public ::testing::TestWithParam<WritePath> {
 protected:
  testing::TempDir dir_;
  void TearDown() override {
    faults::Stop();
    DropHandles();
    platform::testclock::Release();
  }
};

TEST_P(WritePaths, PowerCutAtEveryStepLeavesTheOldOrTheNewFile) {
  const WritePath& path = GetParam();
  const Versions v = Measure(path);
  for (const CutKind kind : {CutKind::DiscardAll, CutKind::KeepNames}) {
    SCOPED_TRACE(kind == CutKind::DiscardAll ? "names not kept" : "names kept");
    int cuts = 0;
    const int steps = faults::CutAtEveryStep(
        kind, [&] { BuildShop(path); },
        [&] {
          if (!path.run()) ADD_FAILURE() << "reported failure without a fault";
        },
        [&](bool completed) {
          DropHandles();
          const FileState now = Contents(path.watched);
          if (completed) {
            // Reported done: on disk, whatever was not flushed is gone.
            EXPECT_EQ(now, v.after) << "after the finished write: " << Shown(now);
          } else {
            ++cuts;
            EXPECT_TRUE(IsOld(now, v.before) || now == v.after) << "cut " << cuts << ": " << Shown(now);
          }
          if (now) {
            EXPECT_EQ(ModeOf(path.watched), path.mode);
          }
        });
    EXPECT_EQ(cuts, steps);
    EXPECT_GE(steps, 2) << "the seam saw too little of the write";
  }
}

TEST_P(WritePaths, FailedOperationLeavesTheOldFileAndIsReported) {
  const WritePath& path = GetParam();
  const Versions v = Measure(path);
  for (const FileOp kind : {FileOp::Create, FileOp::Write, FileOp::Flush, FileOp::Rename}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE("failing operation " + std::to_string(static_cast<int>(kind)) + " #" + std::to_string(n));
      BuildShop(path);
      faults::Start();
      faults::FailNth(kind, n);
      const bool reported = ReportsFailure(path);
      const bool reached = faults::StepsOf(kind) >= n;
      faults::Stop();
      DropHandles();
      const FileState now = Contents(path.watched);
      if (!reached) {
        EXPECT_FALSE(reported);
        EXPECT_EQ(now, v.after);
        break;
      }
      EXPECT_TRUE(reported);
      // A write in place that only failed to flush is in the file, not on disk.
      const bool unflushed = path.scratch.empty() && kind == FileOp::Flush;
      EXPECT_TRUE(IsOld(now, v.before) || (unflushed && now == v.after)) << Shown(now);
      if (!path.scratch.empty()) {
        EXPECT_FALSE(dos::FileExists(path.scratch)) << "scratch file left";
      }
    }
  }
}

std::string PathName(const ::testing::TestParamInfo<WritePath>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Faults, WritePaths, ::testing::ValuesIn(AllWritePaths()), PathName);

// Only the directory's flush failing: the new file is in place, the held
// file is open on it, and the caller is still told.
TEST(Rewrite, FailedDirectoryFlushIsReportedWithTheNewFileInPlace) {
  testing::TempDir dir;
  testing::Spit("LBASE.SDB", Records(std::vector{Supplier(1), Supplier(2)}));
  ASSERT_TRUE(Held().Open("LBASE.SDB", SupplierRecord::kSize));
  faults::Start();
  faults::FailNth(FileOp::FlushDir, 1);
  EXPECT_FALSE(DeleteSupplier(0, Held()));
  faults::Stop();
  ASSERT_TRUE(Held().IsOpen());
  EXPECT_EQ(Held().Count(), 1);
  EXPECT_EQ(ReadSupplier(0, Held()).company, "Lieferant 2");
  DropHandles();
}

// A promotion whose master is gone afterwards says so at once.
TEST(Rewrite, MasterNotReopenedAfterPromotionIsAnErrorAtOnce) {
  testing::TempDir dir;
  testing::Spit("ABASE.SDB", Records(Articles(30)));
  ASSERT_TRUE(OpenArticleFile());
  // Something takes the new master away between its rename and the reopen.
  dos::fileOpHook = [](FileOp op, int, const char*) {
    if (op == FileOp::FlushDir) std::filesystem::remove("ABASE.SDB");
    return 0;
  };
  EXPECT_THROW(PromoteArticle(29), dos::IoError);
  dos::fileOpHook = nullptr;
  EXPECT_FALSE(ArticleFile().IsOpen());
  DropHandles();
}

TEST(Rewrite, TextFileKeepsItsModeAndIsWrittenWhole) {
  testing::TempDir dir;
  testing::Spit("VERKADO.BAT", "alt\r\n");
  ::chmod("VERKADO.BAT", 0640);
  EXPECT_TRUE(RewriteTextFile("Verkado.BAT", "VERKBAT.TMP", "@ECHO OFF\r\n"));
  EXPECT_EQ(testing::Slurp("VERKADO.BAT"), "@ECHO OFF\r\n");
  EXPECT_EQ(ModeOf("VERKADO.BAT"), 0640u);
  EXPECT_FALSE(std::filesystem::exists("VERKBAT.TMP"));
}

// The seam's own model: data reaches the disk with the file's flush, names
// with the directory's.
TEST(Seam, CutKeepsOnlyWhatWasFlushed) {
  testing::TempDir dir;
  testing::Spit("ALT.DAT", "alt");
  faults::Start();
  dos::RecordFile a;
  ASSERT_TRUE(a.Create("NEU1.DAT", 1));
  a.AppendBlock(std::vector<uint8_t>{'x'});
  a.Sync();
  a.Close();
  dos::RecordFile b;
  ASSERT_TRUE(b.Create("NEU2.DAT", 1));
  b.AppendBlock(std::vector<uint8_t>{'y'});
  b.Close();
  ASSERT_TRUE(dos::SyncDir());
  dos::RecordFile c;
  ASSERT_TRUE(c.Open("ALT.DAT", 1));
  c.AppendBlock(std::vector<uint8_t>{'!'});
  c.Close();
  ASSERT_TRUE(dos::DeleteFile("NEU1.DAT"));
  EXPECT_EQ(faults::Steps(), 8);
  faults::CutPower(CutKind::DiscardAll);
  faults::Stop();
  EXPECT_EQ(Contents("NEU1.DAT"), FileState("x"));  // deleted after the directory's flush: back
  EXPECT_EQ(Contents("NEU2.DAT"), FileState(""));   // named, never flushed
  EXPECT_EQ(Contents("ALT.DAT"), FileState("alt"));
}

}  // namespace
}  // namespace verkado::faults_test
