// The backup archive: ustar blocks written through the file layer (so the
// fault seam reaches every write) and read back with every check.
#include "backup/archive.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "common/filenames.h"
#include "common/records.h"
#include "platform/files.h"

namespace verkado::backup {
namespace {

// The ustar unit: each header is one block, each member's data is padded up to whole blocks, and
// two zero blocks end the archive, so an archive written here is always a multiple of 512 bytes
// long.
constexpr size_t kBlock = 512;
using Block = std::array<char, kBlock>;

// Lower-cases ASCII letters only and passes every other byte through unchanged, including those of
// UTF-8 umlauts, so the lookup below ignores case only for plain letters.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// Record size of each record file of the suite, by its name in lower case.
size_t RecordSizeOf(std::string_view name) {
  // Built once on the first call; keys and looked-up names are both lower-cased, so a file gets
  // the same record size whatever its case on disk.
  static const std::map<std::string, size_t> sizes = {
      {Lower(files::kArticles), ArticleRecord::kSize},         {Lower(files::kBasket), BasketRecord::kSize},
      {Lower(files::kCashBook), CashBookRecord::kSize},        {Lower(files::kLegacyCashBook), LegacyCashBookRecord::kSize},
      {Lower(files::kUsers), UserRecord::kSize},               {Lower(files::kTimes), TimeRecord::kSize},
      {Lower(files::kTurnover), UserTurnoverRecord::kSize},    {Lower(files::kCustomers), CustomerRecord::kSize},
      {Lower(files::kMessages), MessageRecord::kSize},         {Lower(files::kReportStore), ReportLineRecord::kSize},
      {Lower(files::kSuppliers), SupplierRecord::kSize},
  };
  const auto found = sizes.find(Lower(name));
  // A name not in the table gives 0, which RecordFileProblem takes as "not a record file", so such
  // files are archived and restored without a size check.
  return found == sizes.end() ? 0 : found->second;
}

// Writes `value` as width-1 zero-padded octal digits followed by the NUL that snprintf adds, so
// the field is filled exactly; with width 8, mode 0644 becomes "0000644" and a NUL.
void PutOctal(char* field, size_t width, uint64_t value) {
  std::snprintf(field, width, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
}

// Sums all 512 bytes as unsigned and counts the checksum bytes 148 to 155 as spaces whatever they
// hold, so the writer (before filling the field) and the reader (after) get the same value; a
// header that is zero apart from that field sums to 8 × 32 = 256.
unsigned HeaderSum(const Block& header) {
  unsigned sum = 0;
  for (size_t i = 0; i < kBlock; ++i) sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
  return sum;
}

// Owner, group and time are written as zero, so the same member always gives the same header
// bytes.
Block Header(const Member& m) {
  Block h{};
  // At most 99 bytes are copied, so byte 99 stays NUL and the reader's strnlen over 100 bytes
  // finds the end.
  std::memcpy(h.data(), m.name.data(), std::min<size_t>(m.name.size(), 99));
  PutOctal(&h[100], 8, m.mode & 07777);
  PutOctal(&h[108], 8, 0);
  PutOctal(&h[116], 8, 0);
  // Eleven octal digits hold sizes up to 8 GiB less one byte.
  PutOctal(&h[124], 12, m.bytes.size());
  PutOctal(&h[136], 12, 0);
  h[156] = '0';
  std::memcpy(&h[257], "ustar", 6);
  std::memcpy(&h[263], "00", 2);
  // Filled in last, after every other field: six octal digits, the NUL from snprintf and a space
  // at 155; a sum of 5000 is written as "011610".
  std::snprintf(&h[148], 8, "%06o", HeaderSum(h));
  h[155] = ' ';
  return h;
}

// Reads leading octal digits and stops at the first other byte or at `width`, so a NUL or space
// ends the number and a field that starts with one reads as 0; "0000644" gives 420.
uint64_t ReadOctal(const char* field, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width && field[i] >= '0' && field[i] <= '7'; ++i) value = value * 8 + (field[i] - '0');
  return value;
}

// Pads to the next block edge: 700 bytes get (512 - 188) % 512 = 324 zero bytes, 1024 in all,
// while an empty member takes only its header block.
void AppendMember(std::string& out, const Member& m) {
  const Block h = Header(m);
  out.append(h.data(), kBlock);
  out += m.bytes;
  out.append((kBlock - m.bytes.size() % kBlock) % kBlock, '\0');
}

// Checks the manifest against the members read before it.
bool ManifestMatches(const std::string& manifest, const std::vector<Member>& members, std::string& why) {
  // The comparison is byte for byte, so a changed byte, name or order, or a member added or lost,
  // is rejected.
  if (manifest != ManifestText(members)) {
    why = "Pruefsummen stimmen nicht mit dem Inhalt ueberein";
    return false;
  }
  return true;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  // For SHA-256 `length` becomes 32, so the loop yields 64 hex digits, two per byte.
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  char pair[3];
  for (unsigned i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

std::string ManifestText(const std::vector<Member>& members) {
  std::string text;
  // The lines follow the vector's order, and the reader compares the whole text, so members must
  // be read back in the order they were written.
  for (const Member& m : members) text += Sha256Hex(m.bytes) + "  " + m.name + "\n";
  return text;
}

std::string RecordFileProblem(const Member& member) {
  const size_t size = RecordSizeOf(member.name);
  // A file with no known record size passes, and so does one whose length is a whole multiple;
  // with a record size of 100, a file of 250 bytes leaves 50 over and gets a message naming both
  // numbers.
  if (size == 0 || member.bytes.size() % size == 0) return "";
  return member.name + ": " + std::to_string(member.bytes.size()) + " Bytes sind keine ganzen Saetze zu " +
         std::to_string(size) + " Bytes";
}

bool WriteArchive(std::string_view name, const std::vector<Member>& members) {
  std::string out;
  for (const Member& m : members) AppendMember(out, m);
  // The manifest covers exactly the members before it and is always last, which is where
  // ReadArchive stops to check it.
  AppendMember(out, Member{std::string(kManifestName), 0644, ManifestText(members)});
  out.append(2 * kBlock, '\0');
  dos::RecordFile file;
  try {
    if (!file.Create(name, kBlock)) return false;
    file.AppendBlock(std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
    file.Sync();
    file.Close();
  } catch (const dos::IoError&) {
    return false;
  }
  return true;
}

// Each failure goes through `fail`, which also empties `members`, so a caller never gets part of
// an archive.
bool ReadArchive(const std::string& path, std::vector<Member>& members, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  const std::string data{std::istreambuf_iterator<char>(in), {}};
  members.clear();
  size_t at = 0;
  const auto fail = [&](std::string text) {
    why = std::move(text);
    members.clear();
    return false;
  };
  // A file that cannot be opened leaves the stream failed but not at end-of-file, so it is
  // reported here rather than read as an empty archive.
  if (!in.good() && !in.eof()) return fail("nicht lesbar");
  if (data.size() % kBlock != 0) return fail("Laenge ist kein Vielfaches von 512: abgeschnitten");
  while (at + kBlock <= data.size()) {
    Block h{};
    std::memcpy(h.data(), data.data() + at, kBlock);
    // A zero block ends the walk; if no manifest came before it, the failure after the loop
    // reports the manifest missing.
    if (std::all_of(h.begin(), h.end(), [](char c) { return c == 0; })) break;
    if (ReadOctal(&h[148], 8) != HeaderSum(h)) return fail("Kopfsatz bei Byte " + std::to_string(at) + " beschaedigt");
    Member m;
    // strnlen stops at the field's 100 bytes, so a name filling the field without a NUL still ends
    // there.
    m.name = std::string(h.data(), strnlen(h.data(), 100));
    m.mode = static_cast<unsigned>(ReadOctal(&h[100], 8));
    const uint64_t size = ReadOctal(&h[124], 12);
    at += kBlock;
    // Only plain files with a bare name that has no slash and does not start with a dot are
    // accepted, so a restore can only place files directly in the shop directory.
    if (h[156] != '0' || m.name.empty() || m.name.find('/') != std::string::npos || m.name[0] == '.')
      return fail("unerwarteter Eintrag " + m.name);
    // The size is compared with what is left rather than added to `at`, so a huge size field
    // cannot overflow.
    if (size > data.size() - at) return fail(m.name + " abgeschnitten");
    m.bytes = data.substr(at, size);
    // Skips the data rounded up to whole blocks: a size of 700 moves `at` by (700 + 511) / 512 ×
    // 512 = 1024.
    at += (size + kBlock - 1) / kBlock * kBlock;
    if (m.name == kManifestName) {
      if (!ManifestMatches(m.bytes, members, why)) return fail(why);
      // After the manifest at least two blocks must remain and every byte left must be zero; extra
      // zero blocks are accepted.
      const bool ends = data.size() - at >= 2 * kBlock &&
                        std::all_of(data.begin() + static_cast<long>(at), data.end(), [](char c) { return c == 0; });
      if (!ends) return fail("Ende des Archivs fehlt oder ist beschaedigt");
      for (const Member& member : members) {
        // Record sizes are checked only once the manifest has matched.
        if (const std::string problem = RecordFileProblem(member); !problem.empty()) return fail(problem);
      }
      return true;
    }
    members.push_back(std::move(m));
  }
  return fail("Pruefsummenliste fehlt: Sicherung unvollstaendig");
}

}  // namespace verkado::backup
