// The DOS files layer: names without case, record files, text files,
// replacing a file in one step and the run-time error numbers.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using verkado::testing::Slurp;
using verkado::testing::Spit;
using verkado::testing::TempDir;
namespace fs = std::filesystem;

// A record of `size` bytes, all `fill`. The default of 4 matches the record size of most files
// here.
std::vector<uint8_t> Rec(uint8_t fill, size_t size = 4) { return std::vector<uint8_t>(size, fill); }

TEST(Names, FoundWithoutRegardToCaseAndCreatedUpperCase) {
  TempDir dir;
  Spit("cbase2.sdb", "x");
  // ExistingPath returns the spelling found on disk, and "" when no file matches.
  EXPECT_EQ(dos::ExistingPath("Cbase2.SDB"), "cbase2.sdb");
  EXPECT_TRUE(dos::FileExists("CBASE2.SDB"));
  EXPECT_EQ(dos::ExistingPath("nothere.sdb"), "");
  // PathForCreate upper-cases a name that does not exist.
  EXPECT_EQ(dos::PathForCreate("Artikel.tmp"), "ARTIKEL.TMP");
  dos::RecordFile f;
  ASSERT_TRUE(f.Create("warenkrb.tmp", 68));
  EXPECT_TRUE(fs::exists("WARENKRB.TMP"));
  // Create uses the upper-case name, not the spelling it was given.
  EXPECT_FALSE(fs::exists("warenkrb.tmp"));
}

TEST(Names, ResolvedPerComponent) {
  TempDir dir;
  fs::create_directories("2000/Jul");
  Spit("2000/Jul/bd0507.csv", "a");
  // Each path component is matched on its own, so the existing "Jul" keeps its case.
  EXPECT_EQ(dos::ExistingPath("2000/JUL/BD0507.CSV"), "2000/Jul/bd0507.csv");
  // Backslashes also separate components.
  EXPECT_EQ(dos::ExistingPath("2000\\jul\\Bd0507.csv"), "2000/Jul/bd0507.csv");
  EXPECT_EQ(dos::PathForCreate("2000/jul/bm07.csv"), "2000/Jul/BM07.CSV");
  EXPECT_EQ(dos::PathForCreate("2001/aug/x.csv"), "2001/AUG/X.CSV");
  EXPECT_TRUE(dos::MakeDir("2001"));
  EXPECT_TRUE(fs::is_directory("2001"));
  EXPECT_TRUE(dos::ChangeDir("2000/jul"));
  // After ChangeDir, names resolve inside the new directory.
  EXPECT_TRUE(dos::FileExists("BD0507.csv"));
}

TEST(RecordFiles, ReadWriteAppendCount) {
  TempDir dir;
  dos::RecordFile f;
  ASSERT_TRUE(f.Create("a.sdb", 4));
  EXPECT_EQ(f.Count(), 0);
  f.Append(Rec(1));
  f.Append(Rec(2));
  f.Write(0, Rec(9));
  f.Write(2, Rec(3));  // writing at Count() appends
  EXPECT_EQ(f.Count(), 3);
  std::vector<uint8_t> r(4);
  f.Read(1, r);
  EXPECT_EQ(r, Rec(2));
  // Three records of 4 bytes make 12 bytes, and record 0 was overwritten with 9s.
  EXPECT_EQ(Slurp("A.SDB"), std::string("\x09\x09\x09\x09\x02\x02\x02\x02\x03\x03\x03\x03", 12));
  std::vector<uint8_t> block;
  // Records 1 and 2 come back as one block of 8 bytes.
  f.ReadBlock(1, 2, block);
  EXPECT_EQ(block, (std::vector<uint8_t>{2, 2, 2, 2, 3, 3, 3, 3}));
}

TEST(RecordFiles, PartialTailHoldsNoRecordAndAppendGoesAfterTheLastWholeOne) {
  TempDir dir;
  Spit("B.SDB", std::string("\1\1\1\1\2\2", 6));
  dos::RecordFile f;
  ASSERT_TRUE(f.Open("b.sdb", 4));
  // 6 bytes at a record size of 4 give 6 / 4 = 1 record; the 2 stray bytes count as none.
  EXPECT_EQ(f.Count(), 1);
  f.Append(Rec(7));
  EXPECT_EQ(f.Count(), 2);
  // The append starts at offset 4 and overwrites the stray bytes, so the file is 8 bytes, not 10.
  EXPECT_EQ(Slurp("B.SDB"), std::string("\1\1\1\1\7\7\7\7", 8));
  f.AppendBlock(std::vector<uint8_t>(8, 5));
  // An 8-byte block counts as 2 more records: 2 + 2 = 4.
  EXPECT_EQ(f.Count(), 4);
}

TEST(RecordFiles, FailuresAreRunTimeErrorsWithClassicNumbers) {
  TempDir dir;
  dos::RecordFile f;
  EXPECT_FALSE(f.Open("missing.sdb", 4));
  // A failed Open does not throw; its code, 2 for a missing file, is kept in LastIoCode.
  EXPECT_EQ(dos::LastIoCode(), 2);
  std::vector<uint8_t> r(4);
  try {
    f.Read(0, r);
    FAIL() << "read of a closed file";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(e.code, 103);
  }
  ASSERT_TRUE(f.Create("c.sdb", 4));
  f.Append(Rec(1));
  try {
    f.Read(1, r);  // beyond the end
    FAIL() << "read beyond the end";
  } catch (const dos::IoError& e) {
    EXPECT_EQ(e.code, 100);
    // The error names the file by its upper-case name on disk.
    EXPECT_EQ(e.file, "C.SDB");
    const std::string text = dos::RunTimeErrorText(e);
    EXPECT_NE(text.find("Laufzeitfehler 100"), std::string::npos);
    EXPECT_NE(text.find("C.SDB"), std::string::npos);
  }
  // Index 5 lies beyond Count() = 1; only index Count() appends.
  EXPECT_THROW(f.Write(5, Rec(1)), dos::IoError);
  f.Close();
  // Closing a file that is already closed throws.
  EXPECT_THROW(f.Close(), dos::IoError);
}

TEST(RecordFiles, CreateWithModeAppliesToANewAndAnExistingFile) {
  TempDir dir;
  Spit("USRDAT.SDB", "old");
  chmod("USRDAT.SDB", 0644);
  dos::RecordFile f;
  ASSERT_TRUE(f.Create("usrdat.SDB", 58, 0600));
  struct stat st {};
  ASSERT_EQ(stat("USRDAT.SDB", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Create on an existing file cuts it to 0 bytes and gives it the new mode, 0600 instead of 0644.
  EXPECT_EQ(st.st_size, 0);
}

// A large document of its own is deleted and made new (a reader of the old
// one keeps it whole); every other file under the name goes as by Create.
TEST(RecordFiles, CreateReplacingMakesALargeOwnFileNewAndCutsTheRest) {
  // `large` is 1 MiB plus one 76-byte record, and `fresh` is exactly one record.
  const std::string large((1 << 20) + 76, 'L'), fresh(76, 'n');
  struct Case {
    const char* what;
    std::string bytes;  // the old file; none when empty
    enum { Plain, SecondName, Link } kind;
    unsigned mode;
    bool created;
    // The old handle reads `large` only where the old file was left intact; it reads `fresh` where
    // the file was cut and rewritten in place.
    std::string oldReadsAfter;  // what a handle opened on the old file before reads afterwards
  };
  const Case cases[] = {
      {"none", "", Case::Plain, 0644, true, ""},
      {"a large one", large, Case::Plain, 0640, true, large},
      {"a small one", "small", Case::Plain, 0640, true, fresh},
      {"a large one with a second name", large, Case::SecondName, 0644, true, fresh},
      {"a link to a large one", large, Case::Link, 0644, false, large},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const char* target = c.kind == Case::Link ? "OTHER.SDB" : "REPORTS.SDB";
    if (!c.bytes.empty()) {
      Spit(target, c.bytes);
      chmod(target, c.mode);
      if (c.kind == Case::SecondName) {
        ASSERT_EQ(link("REPORTS.SDB", "OTHER.SDB"), 0) << c.what;
      }
      if (c.kind == Case::Link) {
        ASSERT_EQ(symlink("OTHER.SDB", "REPORTS.SDB"), 0) << c.what;
      }
    }
    // Opened before the call. In the "none" case there is no target, so `old` fails and the check
    // at the end is skipped.
    std::ifstream old(target, std::ios::binary);
    dos::RecordFile f;
    EXPECT_EQ(f.CreateReplacing("reports.sdb", 76), c.created) << c.what;
    if (c.created) {
      f.Append(std::vector<uint8_t>(fresh.begin(), fresh.end()));
      f.Close();
      EXPECT_EQ(Slurp("REPORTS.SDB"), fresh) << c.what;
      struct stat st {};
      // lstat looks at REPORTS.SDB itself, not at any file a link points to.
      ASSERT_EQ(lstat("REPORTS.SDB", &st), 0) << c.what;
      EXPECT_EQ(st.st_mode & 0777, c.mode) << c.what;
    }
    if (old) {
      old.seekg(0);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), c.oldReadsAfter) << c.what;
    }
  }
}

TEST(ErrnoNumbers, MapToTheClassicOnes) {
  struct Case { int err, fallback, code; };
  // Known errno values map to fixed codes; EIO has no code of its own, so the fallback is
  // returned, 100 or 101.
  for (const Case c : {Case{ENOENT, 100, 2}, {ENOTDIR, 100, 3}, {EACCES, 100, 5}, {EPERM, 100, 5},
                       {ENOSPC, 100, 101}, {EIO, 100, 100}, {EIO, 101, 101}}) {
    EXPECT_EQ(dos::IoCodeFromErrno(c.err, c.fallback), c.code) << c.err;
  }
}

TEST(FileSteps, DeleteRenameAndReplace) {
  TempDir dir;
  Spit("KORB.TMP", "new");
  Spit("WARENKRB.TMP", "old");
  EXPECT_FALSE(dos::RenameFile("korb.tmp", "warenkrb.tmp"));  // DOS never renames over a file
  EXPECT_EQ(dos::LastIoCode(), 5);
  // ReplaceFile, unlike RenameFile, does overwrite the target.
  EXPECT_TRUE(dos::ReplaceFile("korb.tmp", "Warenkrb.tmp"));
  EXPECT_EQ(Slurp("WARENKRB.TMP"), "new");
  EXPECT_FALSE(fs::exists("KORB.TMP"));
  // KORB.TMP no longer exists after the first replace.
  EXPECT_FALSE(dos::ReplaceFile("korb.tmp", "warenkrb.tmp"));
  EXPECT_TRUE(dos::RenameFile("warenkrb.tmp", "x.tmp"));
  EXPECT_TRUE(fs::exists("X.TMP"));
  EXPECT_TRUE(dos::DeleteFile("x.TMP"));
  EXPECT_FALSE(dos::DeleteFile("x.TMP"));
  EXPECT_EQ(dos::LastIoCode(), 2);
  // FileSize gives -1 for a missing file.
  EXPECT_EQ(dos::FileSize("x.tmp"), -1);
  EXPECT_TRUE(dos::SyncDir("."));
}

TEST(TextFiles, WrittenWithCrLfReadWithEitherEnding) {
  TempDir dir;
  dos::TextFile t;
  ASSERT_TRUE(t.Create("log.txt"));
  t.WriteLine("eins");
  t.Write("zw");
  // Write adds no line end, so "zw" and "ei" form one line.
  t.WriteLine("ei");
  t.Close();
  EXPECT_EQ(Slurp("LOG.TXT"), "eins\r\nzwei\r\n");
  ASSERT_TRUE(t.OpenAppend("Log.txt"));
  t.WriteLine("drei");
  t.Close();
  // OpenAppend does not create a missing file.
  EXPECT_FALSE(t.OpenAppend("none.txt"));

  // Mixed endings, an empty line and a last line with no ending are all read as lines.
  Spit("in.txt", "a\r\nb\nc\r\n\r\nlast");
  ASSERT_TRUE(t.OpenRead("IN.TXT"));
  std::vector<std::string> lines;
  std::string line;
  while (t.ReadLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "last"}));
  EXPECT_TRUE(t.Eof());
}

// A DOS editor ends its texts with Ctrl-Z (26): nothing from there on is
// text, also when the mark falls in a later read block.
TEST(TextFiles, EndAtTheDosEndOfFileMark) {
  TempDir dir;
  const std::string farLine(70000, 'f');
  const struct {
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n\x1a", {"a", "b"}},
      {"a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
      {"\x1a", {}},
      {"a\r\n\x1ajunk\r\nmore\x1a", {"a"}},
      {farLine + "\r\nx\x1ay\r\n", {std::string(255, 'f'), "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.content.substr(0, 20)));
    Spit("Z.TXT", c.content);
    dos::TextFile t;
    ASSERT_TRUE(t.OpenRead("z.txt"));
    std::vector<std::string> lines;
    for (std::string line; t.ReadLine(line);) lines.push_back(line);
    EXPECT_EQ(lines, c.lines);
    EXPECT_TRUE(t.Eof());
    t.Close();
  }
}

TEST(TextFiles, LongLinesKeepTheirFirstCharactersAndSkipTheRest) {
  TempDir dir;
  const std::string exact(255, 'x');
  const std::string longer = std::string(255, 'y') + "zzz";
  const std::string huge(200000, 'h');  // crosses read blocks
  Spit("L.TXT", exact + "\r\n" + longer + "\r\n" + huge + "\nend\r\n");
  dos::TextFile t;
  ASSERT_TRUE(t.OpenRead("l.txt"));
  std::string line;
  ASSERT_TRUE(t.ReadLine(line));
  EXPECT_EQ(line, exact);
  ASSERT_TRUE(t.ReadLine(line));
  // A line of 258 characters keeps its first 255; the remaining "zzz" is skipped, not returned as
  // a line of its own.
  EXPECT_EQ(line, std::string(255, 'y'));
  ASSERT_TRUE(t.ReadLine(line));
  // The 200000-byte line ends with a bare "\n", and the next line is still read correctly.
  EXPECT_EQ(line, std::string(255, 'h'));
  ASSERT_TRUE(t.ReadLine(line));
  EXPECT_EQ(line, "end");
  EXPECT_FALSE(t.ReadLine(line));
}

}  // namespace
