// The article master: in-place access and promotion through a scratch file.
#include "common/articles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/filenames.h"
#include "common/rewrite.h"
#include "platform/process_state.h"

namespace verkado {
namespace {
constexpr std::string_view kMaster = files::kArticles;
constexpr std::string_view kScratch = files::kArticleScratch;

uint64_t& generation() {
  static uint64_t g = 0;
  return g;
}
void Changed() { ++generation(); }
ArticleWriteWatcher watcher = nullptr;
}  // namespace

void SetArticleWriteWatcher(ArticleWriteWatcher w) { watcher = w; }

uint64_t ArticleGeneration() { return generation(); }
void NoteArticleFileOpened() { Changed(); }

// There is one handle on the master for the whole run (the event log's start
// opens it), so a promotion reopens it for every user.
dos::RecordFile& ArticleFile() {
  static dos::RecordFile& file = HeldRecordFile(kMaster);
  return file;
}
// The generation only grows, so a copy taken before a reset is never taken for current.
namespace {
[[maybe_unused]] const bool registered =
    platform::RegisterProcessState("article write watcher", [] { watcher = nullptr; });
}  // namespace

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
  CloseHeldFile(ArticleFile());
}
int64_t ArticleCount() { return ArticleFile().Count(); }

ArticleRecord ReadArticle(int64_t index) {
  std::array<uint8_t, ArticleRecord::kSize> bytes{};
  ArticleFile().Read(index, bytes);
  return Decode<ArticleRecord>(bytes);
}

void WriteArticle(int64_t index, const ArticleRecord& article) {
  if (watcher != nullptr && index < ArticleCount()) watcher(ReadArticle(index), article);
  Changed();
  ArticleFile().Write(index, Encode(article));
}

int64_t PromotionLimit(int64_t count) {
  return static_cast<int64_t>(std::round(static_cast<double>(count - 1) / 10.0));
}

bool PromoteArticle(int64_t index) {
  dos::RecordFile& master = ArticleFile();
  const int64_t count = master.Count();
  if (index <= PromotionLimit(count) || index >= count) return true;
  // The promoted record first, then every other one in order, copied as
  // bytes block by block; the old master stays whole until the copy is in place.
  const RewriteResult r = RewriteHeldFile(master, kScratch, [&](ScratchFile& out) {
    std::vector<uint8_t> front;
    master.ReadBlock(index, 1, front);
    out.Append(front);
    CopyRecords(master, out, [&](int64_t i, Bytes) { return i == index; });
  });
  if (r.newInPlace) Changed();
  // Without its master the till cannot go on; say so now, not at some later read.
  if (r.failed == RewriteStep::Reopen) dos::RunTimeError(r.code, kMaster);
  return r.Ok();
}

}  // namespace verkado
