// Backup generations as tar archives a shop owner can open with any tar:
// every file of the shop directory, then a SHA-256 list of them as the last
// member, so a cut or damaged archive is never taken for a whole one.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verkado::backup {

inline constexpr std::string_view kManifestName = "MANIFEST.SHA256";

struct Member {
  std::string name;
  unsigned mode = 0644;
  std::string bytes;
};

// The SHA-256 of `bytes` as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);
// The manifest's text for the members: "hash  name" lines, as sha256sum writes.
std::string ManifestText(const std::vector<Member>& members);

// Writes the archive of `members` (plus the manifest) to `name` in the
// current directory through the file layer, flushed; false on any failure.
bool WriteArchive(std::string_view name, const std::vector<Member>& members);

// Reads and checks a whole archive at `path`: every header's checksum, the
// manifest last and matching every member, the end blocks, and each record
// file of the shop in whole records. The members without the manifest go to
// `members`; false with `why` otherwise.
bool ReadArchive(const std::string& path, std::vector<Member>& members, std::string& why);

// "" when `member` is whole as a shop file: a record file of the suite must
// hold whole records; otherwise what is wrong.
std::string RecordFileProblem(const Member& member);

}  // namespace verkado::backup
