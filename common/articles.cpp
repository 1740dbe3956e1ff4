// The article master: in-place access and promotion through a scratch file.
#include "common/filenames.h"
#include "common/articles.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace verkado {
namespace {
constexpr std::string_view kMaster = files::kArticles;
constexpr std::string_view kScratch = files::kArticleScratch;
constexpr int64_t kBlockRecords = 10000;  // about 1 MB per read

uint64_t& generation() {
  static uint64_t g = 0;
  return g;
}
void Changed() { ++generation(); }
}  // namespace

uint64_t ArticleGeneration() { return generation(); }
void NoteArticleFileOpened() { Changed(); }

// There is one handle on the master for the whole run (the event log's start
// opens it), so a promotion reopens it for every user.
dos::RecordFile& ArticleFile() {
  static dos::RecordFile file;
  return file;
}

bool OpenArticleFile() {
  Changed();
  return ArticleFile().Open(kMaster, ArticleRecord::kSize);
}
bool CreateArticleFile() {
  Changed();
  return ArticleFile().Create(kMaster, ArticleRecord::kSize);
}
bool OpenOrCreateArticleFile(bool& created) {
  Changed();  // copies of the master taken before are stale now
  return OpenOrCreateRecordFile(ArticleFile(), kMaster, ArticleRecord::kSize, created);
}
void CloseArticleFile() {
  if (ArticleFile().IsOpen()) ArticleFile().Close();
}
int64_t ArticleCount() { return ArticleFile().Count(); }

ArticleRecord ReadArticle(int64_t index) {
  std::array<uint8_t, ArticleRecord::kSize> bytes{};
  ArticleFile().Read(index, bytes);
  return Decode<ArticleRecord>(bytes);
}

void WriteArticle(int64_t index, const ArticleRecord& article) {
  Changed();
  ArticleFile().Write(index, Encode(article));
}

int64_t PromotionLimit(int64_t count) {
  return static_cast<int64_t>(std::round(static_cast<double>(count - 1) / 10.0));
}

namespace {

// Writes the promoted record first, then every other one in order; the
// records are copied as bytes, so nothing in them changes.
void CopyWithFront(dos::RecordFile& master, dos::RecordFile& scratch, int64_t index, int64_t count) {
  std::vector<uint8_t> block;
  master.ReadBlock(index, 1, block);
  scratch.AppendBlock(block);
  const size_t size = ArticleRecord::kSize;
  for (int64_t first = 0; first < count; first += kBlockRecords) {
    const int64_t n = std::min(kBlockRecords, count - first);
    master.ReadBlock(first, n, block);
    if (index >= first && index < first + n) {
      const auto at = block.begin() + static_cast<std::ptrdiff_t>((index - first) * size);
      block.erase(at, at + static_cast<std::ptrdiff_t>(size));
    }
    scratch.AppendBlock(block);
  }
}

}  // namespace

void PromoteArticle(int64_t index) {
  dos::RecordFile& master = ArticleFile();
  const int64_t count = master.Count();
  if (index <= PromotionLimit(count) || index >= count) return;
  dos::RecordFile scratch;
  if (!scratch.Create(kScratch, ArticleRecord::kSize)) return;
  CopyWithFront(master, scratch, index, count);
  scratch.Sync();
  const std::string scratchPath = scratch.Path();
  scratch.Close();
  master.Close();
  // The old master stays whole until the complete copy takes its place.
  if (dos::ReplaceFile(scratchPath, kMaster))
    Changed();
  else
    dos::DeleteFile(scratchPath);
  master.Open(kMaster, ArticleRecord::kSize);
}

}  // namespace verkado
