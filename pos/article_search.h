// Article entry: the live search on the entry line, Enter on it, the "#KD"
// customer search, and the index over the article master behind them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace verkado {

void SearchArticle(const std::string& text);  // live search after every key of the entry line
void AcceptArticle();                         // Enter on the entry line
void SearchCustomer(const std::string& text);  // "#KD" entries, text after "#KD"
// Tests may put another search in place of the customer screens' one.
using CustomerSearchHook = void (*)(const std::string& number);
void SetCustomerSearch(CustomerSearchHook hook);

// The live search's index over the article master; it follows the master's
// generation (common/articles) and the file's stamp. It is built on a thread
// of its own; until it is ready, and while a changed master is read again,
// the search scans the file, which gives the same answer. No search waits.
// The sale's own writes tell it what they changed so that it need not be
// read again: take the generation with CurrentArticleGeneration() just
// before the write, then report it.
uint64_t CurrentArticleGeneration();  // takes a finished build first
void NoteArticleWritten(uint64_t before);  // in-place writes that keep number and name
void NoteArticlePromoted(int index, uint64_t before);  // after PromoteArticle(index)
long SearchArticleIndex(std::string_view key, bool byNumber);  // first match or -1
void StartArticleSearch();        // starts the build (at start) unless the index is current
void PrepareArticleSearch();      // builds the index now and waits for it (tests, benchmarks)
void FinishArticleSearchBuild();  // waits for a build under way; the next search takes it if it still fits
void StopArticleSearch();         // stops a build under way and waits for its thread (at the end)

}  // namespace verkado
