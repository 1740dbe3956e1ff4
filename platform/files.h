// DOS-style files in the current directory: case-insensitive names, new
// files created upper case, fixed-size record files, CR LF text files, and
// I/O failures of open files ending the program with their classic number.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Classic run-time error numbers.
enum IoCode : int {
  FileNotFound = 2, PathNotFound = 3, AccessDenied = 5, InvalidHandle = 6,
  DiskReadError = 100, DiskWriteError = 101, FileNotAssigned = 102, FileNotOpen = 103,
  FileNotOpenForInput = 104, FileNotOpenForOutput = 105
};

// A failing read, write, seek or close of an open file. The program's main
// catches it, restores the terminal, prints the message and exits with `code`.
struct IoError : std::runtime_error {
  IoError(int code, std::string file);
  int code;
  std::string file;
};
[[noreturn]] void RunTimeError(int code, std::string_view file);
std::string RunTimeErrorText(const IoError& e);  // the message printed on the way out, UTF-8
// The classic number for an errno value; `fallback` for anything unmapped.
int IoCodeFromErrno(int err, int fallback);
// The classic number of the last failed open, create, delete, rename or
// directory call of this module (0 after a success), like the old IOResult.
int LastIoCode();

// Name resolution. A name may carry a directory part ("2000/07/BD..."), which
// is resolved component by component without regard to case.
std::string ExistingPath(std::string_view name);  // "" when nothing matches
std::string PathForCreate(std::string_view name);  // the existing entry, else the name upper-cased

// What a reader keeping a copy of a file compares to see whether it changed
// since: its identity, size and modification time (all zero when missing).
struct FileStamp {
  uint64_t device = 0, inode = 0;
  int64_t size = 0, modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);  // the path as it stands, links followed
bool FileExists(std::string_view name);   // a regular file (links followed)
bool IsDirectory(std::string_view name);  // a directory itself, not a link to one
int64_t FileSize(std::string_view name);  // -1 when missing
int FileMode(std::string_view name);       // permission bits; -1 when missing
bool DeleteFile(std::string_view name);
bool RenameFile(std::string_view from, std::string_view to);
bool MakeDir(std::string_view name);
bool ChangeDir(std::string_view name);
std::string CurrentDir();
bool SyncDir(std::string_view dir = ".");

// Puts the complete scratch file in place of the target in one step: flush
// the scratch file, rename it over the target, flush the directory. A crash
// at any moment leaves either the old or the new target whole. The blocks of
// a large old target are freed on a thread of its own (see CreateReplacing).
bool ReplaceFile(std::string_view scratch, std::string_view target);

// Fault-injection seam for tests (tests/support/fault_seam.h drives it).
// When `fileOpHook` is set, every create, write, flush, rename and delete of
// this module calls it first; a positive result is an errno value the
// operation then fails with, as if the system call had. For a write, a
// negative result -k stores only the first k bytes and then fails with
// ENOSPC, as a disk that fills up during the write. Programs never set it:
// the cost is one pointer test per system call.
enum class FileOp { Create, Write, Flush, FlushDir, Rename, Delete };
// `fd`: the open file (Write, Flush) or -1. `path`: the file, the directory
// (FlushDir) or the destination (Rename).
using FileOpHook = int (*)(FileOp op, int fd, const char* path);
extern FileOpHook fileOpHook;

class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Existing file, read and write; a link under the name is refused, as by
  // Create: a data file is never reached through one.
  bool Open(std::string_view name, size_t recordSize);
  bool Create(std::string_view name, size_t recordSize);  // new or emptied file, read and write
  // Create with the given permission bits, also applied to a file that existed.
  bool Create(std::string_view name, size_t recordSize, unsigned mode);
  // Create for a large document made again at every run: an old file under
  // the name that is a large regular file of this user with one name, and
  // that may be written, is deleted instead of cut, and a new one made with
  // its permission bits. Its blocks are freed when a thread of its own
  // closes the last handle on it, beside the new file's writing: on a large
  // file that takes as long as writing it. A crash meanwhile leaves no file
  // under the name, as a cut leaves an empty one. Anything else is Create.
  bool CreateReplacing(std::string_view name, size_t recordSize);
  // A scratch file: a leftover of that name (file or link) is removed, and
  // the file is made new with exactly `mode`; never opened through a link.
  bool CreateNew(std::string_view name, size_t recordSize, unsigned mode);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();          // a failing close is a run-time error
  void Sync();           // flush to disk
  size_t RecordSize() const { return recordSize_; }
  const std::string& Path() const { return path_; }
  void SetCreateMode(unsigned mode);  // permission bits for the next Create (default 0644)
  int Mode() const;                   // permission bits of the open file
  bool SetMode(unsigned mode);        // false when the bits cannot be changed

  int64_t Count() const;  // whole records only
  // A regular file of whole records that no other name shares (no hard
  // link), so writing it in place changes nothing else.
  bool IsSoleWholeFile() const;
  void Read(int64_t index, std::span<uint8_t> record);          // size must be RecordSize()
  void Write(int64_t index, std::span<const uint8_t> record);   // index <= Count()
  void Append(std::span<const uint8_t> record);                 // after the last whole record
  // Reads records [first, first + count) into out (resized), one system call
  // per block, for scans of large files.
  void ReadBlock(int64_t first, int64_t count, std::vector<uint8_t>& out);
  // The same into `out`, which holds exactly `count` records.
  void ReadBlock(int64_t first, int64_t count, std::span<uint8_t> out);
  // Appends many records with one write. An append (this, Append, or Write
  // at Count()) is all or nothing: when it fails, the file is cut back to
  // its whole records and flushed before the run-time error.
  void AppendBlock(std::span<const uint8_t> records);
  // Cuts a broken tail (part of a record after the last whole one) and
  // flushes the file; the number of bytes cut, 0 when there was none.
  int64_t CutBrokenTail();
  // Takes back records appended at `count` and after (a sale that could not
  // be completed) and flushes the file; a failure is a run-time error.
  void CutTo(int64_t count);

 private:
  int fd_ = -1;
  size_t recordSize_ = 0;
  unsigned createMode_ = 0644;
  std::string path_;
};

// Text files: written with CR LF, read with CR LF or LF; a line is at most
// 255 characters when read (the rest of that line is skipped).
class TextFile {
 public:
  TextFile() = default;
  ~TextFile();
  TextFile(TextFile&& other) noexcept;
  TextFile& operator=(TextFile&& other) noexcept;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool OpenRead(std::string_view name);    // a regular file only (never a directory or FIFO)
  bool OpenAppend(std::string_view name);  // existing file only
  bool Create(std::string_view name);      // new or emptied file
  bool CreateNew(std::string_view name);   // scratch: any leftover removed, made new
  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  // false at the end: the end of the file or a Ctrl-Z (26), which ends a DOS text.
  bool ReadLine(std::string& line, size_t maxLength = 255);
  bool Eof();
  void WriteLine(std::string_view text);  // text + CR LF
  // Appends; on failure the file is cut back to its size before (flushed),
  // then the run-time error follows.
  void Write(std::string_view text);
  void Sync();
  const std::string& Path() const { return path_; }

 private:
  bool Fill();
  int fd_ = -1;
  bool reading_ = false;
  bool markSeen_ = false;  // the DOS end-of-file mark (Ctrl-Z) was read
  std::string path_;
  std::string buffer_;
  size_t pos_ = 0;
};

}  // namespace dos
