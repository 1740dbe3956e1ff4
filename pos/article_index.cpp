// The live search's index: keys sorted by 8-byte chunks with a stable radix
// sort, a sparse table of block minima for "first in file order", and order
// keys that let a promotion update it without touching the other records.
#include "pos/article_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

namespace verkado {
namespace {

constexpr size_t kBlock = 32;
// Moves kept apart before the index is built again; the bookkeeping of a
// move and of a file position grows with their number.
constexpr size_t kMaxMoved = 4096;
constexpr size_t kSmallRun = 64;

struct Item {
  uint64_t chunk;
  uint32_t id;
};

const char* KeyOf(const PrefixKeys& p, uint32_t id) { return p.keys.data() + size_t{id} * p.width; }

// Bytes [depth, depth + 8) of the key as a number that sorts as the bytes do.
uint64_t Chunk(const PrefixKeys& p, uint32_t id, size_t depth) {
  const char* at = KeyOf(p, id) + depth;
  uint64_t value = 0;
  if (p.width - depth >= 8) {
    std::memcpy(&value, at, 8);
    if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
    return value;
  }
  for (size_t k = 0; k < 8; ++k) value = value << 8 | (depth + k < p.width ? static_cast<unsigned char>(at[k]) : 0u);
  return value;
}

// Items a run may have for its passes to stay in the cache: a larger run is
// first split by its highest varying byte.
constexpr size_t kCacheItems = size_t{1} << 16;

void SortItems(std::span<Item> items, std::span<Item> scratch);

// Stable sort by chunk, leaving the result in `items` (`scratch` is as
// large): a byte at a time from the lowest, and a byte that is the same in
// every item costs no pass.
void RadixSort(std::span<Item> items, std::span<Item> scratch) {
  const size_t n = items.size();
  std::array<std::array<uint32_t, 256>, 8> counts{};
  for (const Item& item : items)
    for (size_t b = 0; b < 8; ++b) ++counts[b][(item.chunk >> (8 * b)) & 0xff];
  const auto varies = [&](size_t b) { return std::find(counts[b].begin(), counts[b].end(), n) == counts[b].end(); };
  size_t top = 8;
  while (top > 0 && !varies(top - 1)) --top;
  if (top == 0) return;
  const auto scatter = [&](std::span<const Item> from, std::span<Item> to, size_t b) {
    std::array<size_t, 256> next{};
    for (size_t v = 1; v < 256; ++v) next[v] = next[v - 1] + counts[b][v - 1];
    for (const Item& item : from) to[next[(item.chunk >> (8 * b)) & 0xff]++] = item;
  };
  if (n > kCacheItems && top > 1) {
    scatter(items, scratch, top - 1);
    for (size_t v = 0, at = 0; v < 256; at += counts[top - 1][v], ++v)
      SortItems(scratch.subspan(at, counts[top - 1][v]), items.subspan(at, counts[top - 1][v]));
    std::copy(scratch.begin(), scratch.end(), items.begin());
    return;
  }
  std::span<Item> from = items, to = scratch;
  for (size_t b = 0; b < top; ++b) {
    if (!varies(b)) continue;
    scatter(from, to, b);
    std::swap(from, to);
  }
  if (from.data() != items.data()) std::copy(from.begin(), from.end(), items.begin());
}

// The same; small runs by comparison (equal chunks keep ascending ids, as
// they come in ascending order).
void SortItems(std::span<Item> items, std::span<Item> scratch) {
  if (items.size() < 2) return;
  if (items.size() < kSmallRun)
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.chunk != b.chunk ? a.chunk < b.chunk : a.id < b.id; });
  else
    RadixSort(items, scratch);
}

// Sorts ids (ascending on entry) by their keys from byte `depth` on; equal
// keys keep ascending ids.
void SortRun(const PrefixKeys& p, std::span<uint32_t> ids, size_t depth, platform::LargeVector<Item>& items,
             platform::LargeVector<Item>& scratch) {
  if (ids.size() < 2 || depth >= p.width) return;
  items.resize(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) items[i] = Item{Chunk(p, ids[i], depth), ids[i]};
  // Numbers are often given in ascending order: then nothing moves.
  const auto byChunk = [](const Item& a, const Item& b) { return a.chunk < b.chunk; };
  if (!std::is_sorted(items.begin(), items.end(), byChunk)) {
    if (scratch.size() < items.size()) scratch.resize(items.size());
    SortItems(items, std::span<Item>(scratch).first(items.size()));
  }
  std::vector<std::pair<size_t, size_t>> ties;
  for (size_t i = 0, start = 0; i < items.size(); ++i) {
    ids[i] = items[i].id;
    if (i + 1 == items.size() || items[i + 1].chunk != items[start].chunk) {
      if (i > start) ties.emplace_back(start, i + 1 - start);
      start = i + 1;
    }
  }
  for (const auto& [start, length] : ties) SortRun(p, ids.subspan(start, length), depth + 8, items, scratch);
}

uint32_t Earlier(const ArticleIndex& index, uint32_t a, uint32_t b) { return index.order[a] < index.order[b] ? a : b; }

// Right after a build every id is its own order key, so the earlier of two
// ids is the smaller one: no look-up in `order` per sorted place.
void BuildBlocks(PrefixKeys& p) {
  const size_t n = p.sorted.size();
  const size_t blocks = (n + kBlock - 1) / kBlock;
  p.best.clear();
  if (blocks == 0) return;
  std::vector<uint32_t> level(blocks);
  for (size_t b = 0; b < blocks; ++b) {
    uint32_t best = p.sorted[b * kBlock];
    for (size_t i = b * kBlock + 1; i < std::min(n, (b + 1) * kBlock); ++i) best = std::min(best, p.sorted[i]);
    level[b] = best;
  }
  p.best.push_back(std::move(level));
  for (size_t span = 2; span <= blocks; span *= 2) {
    const std::vector<uint32_t>& below = p.best.back();
    std::vector<uint32_t> next(blocks - span + 1);
    for (size_t b = 0; b < next.size(); ++b) next[b] = std::min(below[b], below[b + span / 2]);
    p.best.push_back(std::move(next));
  }
}

// The id among sorted places [lo, hi) that comes first in the file.
uint32_t RangeBest(const ArticleIndex& index, const PrefixKeys& p, size_t lo, size_t hi) {
  uint32_t best = p.sorted[lo];
  auto scan = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) best = Earlier(index, best, p.sorted[i]);
  };
  const size_t firstBlock = (lo + kBlock - 1) / kBlock, endBlock = hi / kBlock;
  if (firstBlock >= endBlock) {
    scan(lo, hi);
    return best;
  }
  scan(lo, firstBlock * kBlock);
  scan(endBlock * kBlock, hi);
  const size_t blocks = endBlock - firstBlock;
  const size_t level = static_cast<size_t>(std::bit_width(blocks) - 1);
  best = Earlier(index, best, p.best[level][firstBlock]);
  return Earlier(index, best, p.best[level][endBlock - (size_t{1} << level)]);
}

// The plain scan in file order, for keys the sorted order cannot answer.
long ScanInFileOrder(const ArticleIndex& index, const PrefixKeys& p, std::string_view key) {
  for (size_t position = 0; position < index.count; ++position) {
    if (std::memcmp(KeyOf(p, IdAt(index, position)), key.data(), key.size()) == 0) return static_cast<long>(position);
  }
  return -1;
}

// A moved record is now first in file order: every table entry whose range
// holds its block names it.
void Touch(PrefixKeys& p, uint32_t id) {
  const char* key = KeyOf(p, id);
  const auto place = std::partition_point(p.sorted.begin(), p.sorted.end(), [&](uint32_t other) {
    const int c = std::memcmp(KeyOf(p, other), key, p.width);
    return c < 0 || (c == 0 && other < id);
  });
  const size_t block = static_cast<size_t>(place - p.sorted.begin()) / kBlock;
  for (size_t level = 0; level < p.best.size(); ++level) {
    std::vector<uint32_t>& entries = p.best[level];
    const size_t span = size_t{1} << level;
    const size_t from = block + 1 >= span ? block + 1 - span : 0;
    for (size_t j = from; j <= std::min(block, entries.size() - 1); ++j) entries[j] = id;
  }
}

}  // namespace

void StartKeys(PrefixKeys& p, size_t width, size_t count) {
  p.width = width;
  p.keys.resize(width * count);  // every key is set before the index is used
  p.sorted.clear();
  p.best.clear();
}

void SetKey(PrefixKeys& p, size_t id, const char* text, size_t length) {
  char* key = p.keys.data() + id * p.width;
  length = std::min(length, p.width);
  std::memcpy(key, text, length);
  std::memset(key + length, 0, p.width - length);
}

void FinishIndex(ArticleIndex& index) {
  index.order.resize(index.count);
  for (size_t id = 0; id < index.count; ++id) index.order[id] = static_cast<int32_t>(id);
  index.lowest = 0;
  index.recent.clear();
  index.moved.clear();
  platform::LargeVector<Item> items, scratch;
  for (PrefixKeys* p : {&index.numbers, &index.names}) {
    p->sorted.resize(index.count);
    for (size_t id = 0; id < index.count; ++id) p->sorted[id] = static_cast<uint32_t>(id);
    SortRun(*p, p->sorted, 0, items, scratch);
    BuildBlocks(*p);
  }
}

long FirstMatch(const ArticleIndex& index, const PrefixKeys& p, std::string_view key) {
  if (index.count == 0) return -1;
  if (key.empty()) return 0;
  if (key.size() > p.width) return -1;
  // Keys are padded with zero bytes, so only a key without them is told
  // apart from the padding by the sorted order.
  if (key.find('\0') != std::string_view::npos) return ScanInFileOrder(index, p, key);
  const auto below = [&](uint32_t id) { return std::memcmp(KeyOf(p, id), key.data(), key.size()) < 0; };
  const auto upTo = [&](uint32_t id) { return std::memcmp(KeyOf(p, id), key.data(), key.size()) <= 0; };
  const auto lo = std::partition_point(p.sorted.begin(), p.sorted.end(), below);
  const auto hi = std::partition_point(lo, p.sorted.end(), upTo);
  if (lo == hi) return -1;
  const uint32_t id = RangeBest(index, p, static_cast<size_t>(lo - p.sorted.begin()),
                                static_cast<size_t>(hi - p.sorted.begin()));
  return static_cast<long>(FilePosition(index, id));
}

size_t FilePosition(const ArticleIndex& index, uint32_t id) {
  if (index.order[id] < 0)
    return static_cast<size_t>(std::find(index.recent.begin(), index.recent.end(), id) - index.recent.begin());
  const size_t movedBelow =
      static_cast<size_t>(std::lower_bound(index.moved.begin(), index.moved.end(), id) - index.moved.begin());
  return index.recent.size() + id - movedBelow;
}

uint32_t IdAt(const ArticleIndex& index, size_t position) {
  if (position < index.recent.size()) return index.recent[position];
  size_t id = position - index.recent.size();
  for (uint32_t m : index.moved) {
    if (m > id) break;
    ++id;
  }
  return static_cast<uint32_t>(id);
}

bool Promote(ArticleIndex& index, size_t position) {
  if (position == 0 || position >= index.count) return true;
  if (index.recent.size() >= kMaxMoved || index.lowest == INT32_MIN) return false;
  const uint32_t id = IdAt(index, position);
  if (index.order[id] < 0)
    index.recent.erase(std::find(index.recent.begin(), index.recent.end(), id));
  else
    index.moved.insert(std::lower_bound(index.moved.begin(), index.moved.end(), id), id);
  index.recent.insert(index.recent.begin(), id);
  index.order[id] = --index.lowest;
  Touch(index.numbers, id);
  Touch(index.names, id);
  return true;
}

}  // namespace verkado
