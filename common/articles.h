// The article master "ABASE.SDB": held open for the whole run, read and
// written in place, and reordered so that sold articles come to the front.
#pragma once
#include <cstdint>

#include "common/records.h"
#include "platform/files.h"

namespace verkado {

dos::RecordFile& ArticleFile();  // the held-open master
bool OpenArticleFile();          // existing "ABASE.SDB"; false when missing or not openable
bool CreateArticleFile();        // an empty "ABASE.SDB"
// For the run of the till: the existing master, or a new empty one
// (`created` tells the caller to log it). false when neither works.
bool OpenOrCreateArticleFile(bool& created);
void CloseArticleFile();
int64_t ArticleCount();

ArticleRecord ReadArticle(int64_t index);
void WriteArticle(int64_t index, const ArticleRecord& article);

// Changes with every write, promotion, open and create made through this
// unit, so in-memory copies of the master can tell that they are stale.
// Writes must not bypass these functions while such a copy is in use.
uint64_t ArticleGeneration();
// For code that opens or creates ArticleFile() itself (the event log's start).
void NoteArticleFileOpened();

// The position up to which an article is left where it is: (N - 1) / 10,
// rounded half away from zero.
int64_t PromotionLimit(int64_t count);
// Moves record `index` to the front through "ARTIKEL.TMP". The complete
// scratch file replaces the master in one step; the master is open again
// afterwards. Record indexes held by the caller are stale after a move.
// false: the move failed and the master is as it was (the sale goes on);
// a master that cannot be opened again is a run-time error at once.
bool PromoteArticle(int64_t index);

}  // namespace verkado
