// Making, listing and restoring backup generations of a shop directory.
#include "backup/generations.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "backup/archive.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/shop_lock.h"

namespace verkado::backup {
namespace {

namespace fs = std::filesystem;

// With a fixed-width stamp between prefix and suffix, generation names sort in time order.
constexpr std::string_view kPrefix = "SICHERUNG-";
constexpr std::string_view kSuffix = ".TAR";
// Added to a generation's name while it is written, so a name ending in it is never a finished
// generation.
constexpr std::string_view kScratchSuffix = ".TMP";
constexpr std::string_view kHandoverKey = "SETUP.KEY";  // a one-time secret, never kept

// Upper-cases ASCII letters only; names are compared in this form so their case on disk does not
// matter.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

// Changes into `dir` for the life of the object and back afterwards.
struct InDir {
  // Declared before `ok`, so the old directory is recorded before the constructor's chdir runs,
  // because members initialise in declaration order.
  fs::path old = fs::current_path();
  bool ok;
  // `ok` is false when the change failed; the directory then stays as it was. While the object
  // lives, relative names used by the file layer resolve against the new directory.
  explicit InDir(const fs::path& dir) : ok(::chdir(dir.c_str()) == 0) {}
  ~InDir() {
    if (::chdir(old.c_str()) != 0) std::perror("chdir");
  }
  InDir(const InDir&) = delete;
  InDir& operator=(const InDir&) = delete;
};

// Returns 0 when the lock is taken; a lock held by another program and any other outcome both give
// kShopHeldExitCode, with the holder's text in `message`.
int HeldMessage(platform::ShopLock& lock, std::string& message) {
  std::string holder;
  switch (lock.Take("verkado-backup", holder)) {
    case platform::ShopLock::Outcome::Taken:
      return 0;
    case platform::ShopLock::Outcome::Held:
      message = "Das Ladenverzeichnis ist in Benutzung: " + holder;
      return platform::kShopHeldExitCode;
    default:
      message = "Das Ladenverzeichnis kann nicht gesperrt werden: " + holder;
      return platform::kShopHeldExitCode;
  }
}

// The shop's files as they are now: regular files only (the link to the
// program is made by prepare-shop), without the lock and the hand-over key.
std::vector<Member> ShopFiles(const fs::path& shop) {
  std::vector<Member> members;
  for (const auto& entry : fs::directory_iterator(shop)) {
    const std::string name = entry.path().filename().string();
    const std::string upper = Upper(name);
    // is_regular_file follows links, so the is_symlink test is what keeps links to regular files
    // out; names over 99 bytes are skipped because the ustar name field holds no more.
    if (!entry.is_regular_file() || entry.is_symlink() || name.size() > 99) continue;
    // Compared in upper case, so the lock file and the key are left out whatever case they have on
    // disk.
    if (upper == platform::kShopLockFile || upper == kHandoverKey) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    Member m{name, static_cast<unsigned>(entry.status().permissions() & fs::perms::mask),
             std::string{std::istreambuf_iterator<char>(in), {}}};
    // A read error throws, and MakeBackup turns it into kNotWritten.
    if (!in.good() && !in.eof()) throw std::runtime_error(name + " ist nicht lesbar");
    members.push_back(std::move(m));
  }
  // Sorting by name makes the archive and its manifest independent of the directory's order.
  std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.name < b.name; });
  return members;
}

// Uses the current time; while the name or its scratch file exists, "-2", "-3" and so on go before
// the suffix. It checks the working directory, so it must run inside the backup directory.
std::string NewGenerationName() {
  const platform::DateTime t = platform::Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  std::string name = std::string(kPrefix) + stamp + std::string(kSuffix);
  for (int n = 2; dos::FileExists(name) || dos::FileExists(name + std::string(kScratchSuffix)); ++n)
    name = std::string(kPrefix) + stamp + "-" + std::to_string(n) + std::string(kSuffix);
  return name;
}

bool IsGenerationName(const std::string& name) {
  const std::string upper = Upper(name);
  // Accepts finished and scratch names in any case; only prefix and suffix are checked.
  return upper.starts_with(kPrefix) && (upper.ends_with(kSuffix) || upper.ends_with(std::string(kSuffix) + std::string(kScratchSuffix)));
}

// Drops whole generations beyond the newest `keep`, and scratch files a
// cut run left behind (never the generation just written).
void Prune(int keep, const std::string& current) {
  // Names are counted without being read, so an unreadable archive still counts among the kept.
  std::vector<std::string> whole;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (!IsGenerationName(name) || name == current) continue;
    if (Upper(name).ends_with(kScratchSuffix)) {
      dos::DeleteFile(name);
    } else {
      whole.push_back(name);
    }
  }
  std::sort(whole.begin(), whole.end());
  // `current` is one of the `keep`, so keep - 1 older ones stay: with keep 7 and 10 older names, i
  // runs 0 to 3 and the four oldest go; keep 0 leaves only `current`.
  const size_t others = keep > 0 ? static_cast<size_t>(keep - 1) : 0;
  for (size_t i = 0; i + others < whole.size(); ++i) dos::DeleteFile(whole[i]);
  dos::SyncDir();
}

}  // namespace

int MakeBackup(const std::string& shop, const std::string& backupDir, int keep, std::string& generation,
               std::string& message, ShopLocking locking) {
  std::error_code error;
  // Both paths are made absolute before any change of directory, so later chdirs and the read-back
  // do not depend on the starting directory.
  const fs::path shopPath = fs::absolute(shop), target = fs::absolute(backupDir);
  if (!fs::is_directory(shopPath)) {
    message = "Ladenverzeichnis " + shop + " nicht gefunden";
    return kUsage;
  }
  // An error here is not reported; an unreachable target is caught when changing into it below.
  fs::create_directories(target, error);
  if (fs::equivalent(shopPath, target, error)) {
    message = "Die Sicherung braucht ein anderes Verzeichnis als den Laden";
    return kUsage;
  }
  // Declared outside the block, so a lock taken in it stays held while the archive is written,
  // checked and pruned.
  platform::ShopLock lock;
  std::vector<Member> members;
  {
    const InDir inShop(shopPath);
    if (locking == ShopLocking::TakeIt) {
      if (const int held = HeldMessage(lock, message); held != 0) return held;
    }
    try {
      members = ShopFiles(shopPath);
    } catch (const std::exception& e) {
      message = e.what();
      return kNotWritten;
    }
    // Each file is checked for whole records before anything is written, so damaged shop data
    // never becomes a generation.
    for (const Member& m : members) {
      if (const std::string problem = RecordFileProblem(m); !problem.empty()) {
        message = "Nicht gesichert, die Ladendaten sind besch\xc3\xa4" "digt: " + problem;
        return kShopDamaged;
      }
    }
  }
  const InDir inTarget(target);
  if (!inTarget.ok) {
    message = "Sicherungsverzeichnis " + backupDir + " nicht erreichbar";
    return kNotWritten;
  }
  generation = NewGenerationName();
  const std::string scratch = generation + std::string(kScratchSuffix);
  // Written under the scratch name and only then moved to the final name, so a finished name never
  // belongs to a partial file.
  if (!WriteArchive(scratch, members) || !dos::ReplaceFile(scratch, generation)) {
    // Nothing of a failed run stays, not even a copy whose directory entry
    // may not have reached the disk.
    dos::DeleteFile(scratch);
    dos::DeleteFile(generation);
    message = "Sicherung konnte nicht geschrieben werden (Platte voll oder nicht beschreibbar?)";
    return kNotWritten;
  }
  std::vector<Member> copy;
  std::string why;
  // Reads the generation back from disk with every check and compares names and contents with what
  // was read from the shop; modes are not compared.
  if (!ReadArchive((target / generation).string(), copy, why) || copy.size() != members.size() ||
      !std::equal(copy.begin(), copy.end(), members.begin(),
                  [](const Member& a, const Member& b) { return a.name == b.name && a.bytes == b.bytes; })) {
    dos::DeleteFile(generation);
    message = "Die geschriebene Sicherung ist nicht in Ordnung: " + why;
    return kNotWritten;
  }
  // Older generations are dropped only after the new one has passed the read-back.
  Prune(keep, generation);
  message = std::to_string(members.size()) + " Dateien gesichert und gepr\xc3\xbc" "ft";
  return 0;
}

std::vector<Generation> ListGenerations(const std::string& backupDir) {
  std::vector<Generation> list;
  std::error_code error;
  // The error_code form makes a missing directory give an empty list instead of an exception.
  for (const auto& entry : fs::directory_iterator(backupDir, error)) {
    const std::string name = entry.path().filename().string();
    if (!IsGenerationName(name)) continue;
    Generation g{name, false, ""};
    std::vector<Member> members;
    // Scratch files are reported as cut runs without being read; any other generation is read
    // whole, and on failure `state` takes ReadArchive's reason.
    if (Upper(name).ends_with(kScratchSuffix)) {
      g.state = "unvollst\xc3\xa4ndig: abgebrochener Lauf";
    } else if (ReadArchive(entry.path().string(), members, g.state)) {
      g.whole = true;
      g.state = "vollst\xc3\xa4ndig (" + std::to_string(members.size()) + " Dateien)";
    } else {
      g.state = "unbrauchbar: " + g.state;
    }
    list.push_back(std::move(g));
  }
  std::sort(list.begin(), list.end(), [](const Generation& a, const Generation& b) { return a.name < b.name; });
  return list;
}

int RestoreBackup(const std::string& backupDir, const std::string& name, const std::string& shop,
                  std::string& message) {
  const fs::path archive = fs::absolute(backupDir) / name;
  std::vector<Member> members;
  std::string why;
  // Each name check and the whole archive's checks come before the shop is touched; when a name
  // check fails, `why` is still empty and the message says it is no generation name.
  if (name.find('/') != std::string::npos || !IsGenerationName(name) ||
      Upper(name).ends_with(kScratchSuffix) || !ReadArchive(archive.string(), members, why)) {
    message = "Sicherung " + name + " ist nicht verwendbar: " + (why.empty() ? "kein Sicherungsname" : why);
    return kNotWritten;
  }
  const InDir inShop(fs::absolute(shop));
  if (!inShop.ok) {
    message = "Ladenverzeichnis " + shop + " nicht erreichbar";
    return kUsage;
  }
  platform::ShopLock lock;
  // The lock is taken only after the archive has passed, and held until return.
  if (const int held = HeldMessage(lock, message); held != 0) return held;
  // Everything is staged first, so a full disk changes no file of the shop.
  std::vector<std::string> staged;
  const auto unstage = [&] {
    for (const std::string& s : staged) dos::DeleteFile(s);
  };
  try {
    for (const Member& m : members) {
      // The name is recorded before Create so `unstage` also removes a half-made file; the running
      // index keeps staged[i] paired with members[i].
      staged.push_back("VKREST" + std::to_string(staged.size()) + ".TMP");
      dos::RecordFile file;
      // A failed Create is raised as an IoError so it takes the same cleanup as a failed write.
      if (!file.Create(staged.back(), 1, m.mode & 0777)) throw dos::IoError(dos::LastIoCode(), staged.back());
      file.AppendBlock(std::span(reinterpret_cast<const uint8_t*>(m.bytes.data()), m.bytes.size()));
      file.Sync();
      file.Close();
    }
  } catch (const dos::IoError&) {
    unstage();
    message = "Wiederherstellung nicht begonnen: kein Platz oder kein Schreibrecht; der Laden ist unver\xc3\xa4ndert";
    return kNotWritten;
  }
  // Replacing starts only after every file was staged; a failure part way leaves the first i files
  // restored and reports that count. Shop files not in the archive stay as they are.
  for (size_t i = 0; i < members.size(); ++i) {
    if (!dos::ReplaceFile(staged[i], members[i].name)) {
      message = "Wiederherstellung bei " + members[i].name + " abgebrochen: " + std::to_string(i) + " von " +
                std::to_string(members.size()) + " Dateien zur\xc3\xbc" "ckgelegt";
      return kNotWritten;
    }
  }
  message = std::to_string(members.size()) + " Dateien aus " + name + " zur\xc3\xbc" "ckgelegt";
  return 0;
}

}  // namespace verkado::backup
