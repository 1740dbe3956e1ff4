// The live search's index over the article master: numbers and upper-cased
// names in key order, answering "the first record in file order whose key
// starts with this" in logarithmic time, and following promotions in place.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/large_memory.h"

namespace verkado {

// One kind of key (numbers or names): fixed-width keys by record id, zero
// past each key's length, and the ids sorted by key (ties by id). `best`
// holds, per block of sorted places and per power of two of blocks, the id
// that comes first in file order (a sparse table over block minima).
struct PrefixKeys {
  size_t width = 0;
  platform::LargeVector<char> keys;
  platform::LargeVector<uint32_t> sorted;
  std::vector<std::vector<uint32_t>> best;
};

// Record ids are the file positions at build time. A promotion gives the
// moved record an order key below every other; all other records keep theirs,
// so their relative order stays that of the file. `recent` lists the moved
// ids, most recent (the file's front) first; `moved` holds them ascending.
struct ArticleIndex {
  size_t count = 0;
  platform::LargeVector<int32_t> order;
  int32_t lowest = 0;
  std::vector<uint32_t> recent, moved;
  PrefixKeys numbers, names;
};

// The `width` bytes of record `id`'s key, for a caller that fills them itself.
inline char* KeySlot(PrefixKeys& p, size_t id) { return p.keys.data() + id * p.width; }
// Puts the key of record `id` into keys (its bytes up to `length`, zero after).
void SetKey(PrefixKeys& p, size_t id, const char* text, size_t length);
// Sizes `p` for `count` keys of `width` bytes; each must then be set.
void StartKeys(PrefixKeys& p, size_t width, size_t count);
// After every key is set: the order of the keys and the block minima.
void FinishIndex(ArticleIndex& index);

// File position of the first record whose key starts with `key`, or -1. An
// empty key finds position 0 of a master that is not empty.
long FirstMatch(const ArticleIndex& index, const PrefixKeys& keys, std::string_view key);

// Follows the move of the record at `position` to the front. false: too many
// moves kept apart; the index must be built again.
bool Promote(ArticleIndex& index, size_t position);

size_t FilePosition(const ArticleIndex& index, uint32_t id);
uint32_t IdAt(const ArticleIndex& index, size_t position);

}  // namespace verkado
