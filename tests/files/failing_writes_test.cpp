// The files layer where writes fail part way and where a name holds no file:
// an append is all or nothing, a directory or FIFO is never read, and the
// run-time error's text reaches the terminal readable.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace {

using verkado::testing::Slurp;
using verkado::testing::Spit;
using verkado::testing::TempDir;
namespace fs = std::filesystem;

// The next write stores this many bytes, then the disk is full.
int keepBytes = 0;
int FillDisk(dos::FileOp op, int, const char*) { return op == dos::FileOp::Write ? -keepBytes : 0; }

struct DiskFillsUp {
  explicit DiskFillsUp(int keep) {
    keepBytes = keep;
    dos::fileOpHook = &FillDisk;
  }
  ~DiskFillsUp() { dos::fileOpHook = nullptr; }
};

TEST(FailingAppends, RecordFileIsCutBackToItsWholeRecords) {
  TempDir dir;
  dos::RecordFile f;
  ASSERT_TRUE(f.Create("BOOK.SDB", 4));
  f.AppendBlock(std::vector<uint8_t>(8, 1));
  for (const int keep : {1, 4, 6}) {
    SCOPED_TRACE(keep);
    const DiskFillsUp full(keep);
    try {
      f.AppendBlock(std::vector<uint8_t>(8, 2));
      FAIL() << "the append cannot have succeeded";
    } catch (const dos::IoError& e) {
      EXPECT_EQ(e.code, dos::DiskWriteError);
    }
    EXPECT_EQ(fs::file_size("BOOK.SDB"), 8u);
  }
  {
    const DiskFillsUp full(3);
    EXPECT_THROW(f.Append(std::vector<uint8_t>(4, 3)), dos::IoError);
    EXPECT_EQ(fs::file_size("BOOK.SDB"), 8u);
  }
  f.Close();
  EXPECT_EQ(Slurp("BOOK.SDB"), std::string(8, '\1'));
}

TEST(FailingAppends, TextFileKeepsWhatCameBefore) {
  TempDir dir;
  dos::TextFile f;
  ASSERT_TRUE(f.Create("LOG.TXT"));
  f.WriteLine("first");
  {
    const DiskFillsUp full(3);
    EXPECT_THROW(f.WriteLine("second"), dos::IoError);
  }
  f.WriteLine("third");
  f.Close();
  EXPECT_EQ(Slurp("LOG.TXT"), "first\r\nthird\r\n");
}

TEST(BrokenTail, IsCutToTheWholeRecords) {
  TempDir dir;
  Spit("BOOK.SDB", std::string(10, 'x'));
  dos::RecordFile f;
  ASSERT_TRUE(f.Open("BOOK.SDB", 4));
  EXPECT_EQ(f.CutBrokenTail(), 2);
  EXPECT_EQ(f.CutBrokenTail(), 0);
  f.Close();
  EXPECT_EQ(fs::file_size("BOOK.SDB"), 8u);
}

// A directory or a FIFO under a text file's name cannot be opened for
// reading: no read error later, and no wait for a writer.
TEST(NoFileUnderTheName, OpenReadRefusesDirectoriesAndFifos) {
  TempDir dir;
  fs::create_directory("WERBUNG.TXT");
  ASSERT_EQ(::mkfifo("SETUP.KEY", 0600), 0);
  dos::TextFile f;
  EXPECT_FALSE(f.OpenRead("werbung.txt"));
  EXPECT_FALSE(f.OpenRead("setup.key"));
  EXPECT_NE(dos::LastIoCode(), 0);
}

// Nor for appending or writing anew: a FIFO without a reader would hold the
// program for good, one with a reader would swallow the lines.
TEST(NoFileUnderTheName, AppendAndCreateRefuseDirectoriesAndFifos) {
  TempDir dir;
  fs::create_directory("SHOPLOG.TXT");
  ASSERT_EQ(::mkfifo("FEHLER.TXT", 0600), 0);
  for (const bool withReader : {false, true}) {
    SCOPED_TRACE(withReader ? "FIFO with a reader" : "FIFO without a reader");
    const int reader = withReader ? ::open("FEHLER.TXT", O_RDONLY | O_NONBLOCK) : -1;
    for (const char* name : {"shoplog.txt", "fehler.txt"}) {
      dos::TextFile f;
      EXPECT_FALSE(f.OpenAppend(name)) << name;
      EXPECT_FALSE(f.Create(name)) << name;
    }
    if (reader >= 0) ::close(reader);
  }
  EXPECT_TRUE(fs::is_directory("SHOPLOG.TXT"));
  EXPECT_TRUE(fs::is_fifo("FEHLER.TXT"));
}

// A record file that could not be opened still names itself in the
// run-time error of a later use.
TEST(RunTimeErrors, NameTheFileAndReadInUtf8) {
  TempDir dir;
  fs::create_directory("WARENKRB.TMP");
  dos::RecordFile f;
  EXPECT_FALSE(f.Create("warenkrb.tmp", 4));
  try {
    f.Count();
    FAIL() << "a file that is not open";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(e.code, dos::FileNotOpen);
    EXPECT_EQ(dos::RunTimeErrorText(e), "Laufzeitfehler 103 (Datei nicht ge\xc3\xb6" "ffnet): WARENKRB.TMP");
  }
}

}  // namespace
