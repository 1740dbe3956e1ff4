// A flat hash index of texts, for the reports' lookups of a million bookings
// by their text: open addressing over 8-byte slots, so that the table stays
// small enough for the cache and a lookup rarely touches more than one line.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace verkado {

class TextIndex {
 public:
  static constexpr int64_t kMissing = -1;

  // The number Insert gave `text`, or kMissing.
  int64_t Find(std::string_view text) const {
    if (slots_.empty()) return kMissing;
    const uint64_t h = Hash(text);
    const auto tag = static_cast<uint32_t>(h >> 32);
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot s = slots_[i];
      if (s.entry < 0) return kMissing;
      if (s.tag == tag && keys_[static_cast<size_t>(s.entry)] == text) return s.entry;
    }
  }
  // Adds `text`, which must not be present yet and must outlive the index;
  // gives its number: 0, 1, 2 ... in the order of insertion.
  int64_t Insert(std::string_view text) {
    if ((keys_.size() + 1) * 2 > slots_.size()) Grow();
    keys_.push_back(text);
    const auto entry = static_cast<int32_t>(keys_.size() - 1);
    Place(Hash(text), entry);
    return entry;
  }
  size_t Size() const { return keys_.size(); }

 private:
  struct Slot {
    uint32_t tag = 0;
    int32_t entry = -1;
  };
  static uint64_t Hash(std::string_view text) { return std::hash<std::string_view>{}(text); }
  void Place(uint64_t h, int32_t entry) {
    size_t i = h & mask_;
    while (slots_[i].entry >= 0) i = (i + 1) & mask_;
    slots_[i] = {static_cast<uint32_t>(h >> 32), entry};
  }
  void Grow() {
    slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (size_t e = 0; e < keys_.size(); ++e) Place(Hash(keys_[e]), static_cast<int32_t>(e));
  }
  std::vector<Slot> slots_;
  std::vector<std::string_view> keys_;
  size_t mask_ = 0;
};

}  // namespace verkado
