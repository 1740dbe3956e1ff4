// A flat hash index from texts to numbers, for the reports' lookups of a
// million bookings by their text: open addressing in one array, so a lookup
// costs one or two cache lines instead of a walk through scattered nodes.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace verkado {

class TextIndex {
 public:
  static constexpr int64_t kMissing = -1;

  // The value stored for `text`, or kMissing. The texts given to Insert must
  // outlive the index.
  int64_t Find(std::string_view text) const {
    if (slots_.empty()) return kMissing;
    const uint64_t h = Hash(text);
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.value == kMissing) return kMissing;
      if (s.hash == h && s.text == text) return s.value;
    }
  }
  // Adds `text` (not yet present) with `value` (>= 0).
  void Insert(std::string_view text, int64_t value) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Place({text, Hash(text), value});
    ++count_;
  }
  size_t Size() const { return count_; }

 private:
  struct Slot {
    std::string_view text;
    uint64_t hash = 0;
    int64_t value = kMissing;
  };
  static uint64_t Hash(std::string_view text) { return std::hash<std::string_view>{}(text); }
  void Place(const Slot& slot) {
    size_t i = slot.hash & mask_;
    while (slots_[i].value != kMissing) i = (i + 1) & mask_;
    slots_[i] = slot;
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& s : old)
      if (s.value != kMissing) Place(s);
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
};

}  // namespace verkado
