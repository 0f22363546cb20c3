#pragma once
// The seeded opening of a reward bundle. This is a contract with the server:
// the game predicts a grant with it and the local backend grants with this
// same code, so the generator, the order of the draws, the float and integer
// arithmetic and every tie-break must never change on one side only.
//
// Pure code (no UI, no scene objects): the game and the server both link it.
//
// When a pick finds no entry (an empty list, every root drop used, weights
// that do not reach the drawn value) the data is unsound; the loader refuses
// such bundles (backend/config/bundle_validation.h), but the opening still
// has one fixed rule so both sides stay in step:
//   - no root drop: that repetition of the chance drop ends after its one
//     draw (no roll); the next repetition draws again;
//   - no currency drop, card drop or category: that list is skipped with no
//     further draw, and the next list follows;
//   - no card in the category (the eligible weights do not reach the drawn
//     value, or none is eligible): nothing is added; the draw was taken.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backend/config/bundle_data.h"
#include "backend/config/config_tables.h"

namespace Scripts {

// Counts by id in first-insertion order (the order the server reports too).
class OrderedCounts {
 public:
  using Entry = std::pair<std::string, int32_t>;
  const std::vector<Entry>& Entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  // 0 when absent.
  int32_t Get(const std::string& id) const;
  // Adds to the id's count (inserting it at the end); sums saturate at the int32 range.
  void Add(const std::string& id, int32_t amount);
  std::map<std::string, int32_t> ToMap() const;
  bool operator==(const OrderedCounts& other) const { return entries_ == other.entries_; }

 private:
  std::vector<Entry> entries_;
};

using CategoryRates = std::map<std::string, std::vector<Configs::WeightedDrop>>;
using OwnedItems = std::set<std::string>;

// The static half of the reward service: the generator, the picks and the
// opening of one bundle. `Gacha` (core/gacha.h) derives from it.
class GachaOpening {
 public:
  using WeightedDrop = Configs::BundleCustomData::WeightedDrop;

  // Marsaglia's multiply-with-carry: two lag-1 sequences in base 2^16.
  class SharedRNG {
   public:
    uint32_t u = 521288629;
    uint32_t v = 0;

    explicit SharedRNG(uint32_t seed) : v(seed) {}
    // One step from the given state, stored; the 32-bit output.
    uint32_t GetUInt(uint32_t uIn, uint32_t vIn) {
      u = 18000u * (uIn & 0xFFFFu) + (uIn >> 16);
      v = 36969u * (vIn & 0xFFFFu) + (vIn >> 16);
      return u + (v << 16);
    }
    uint32_t Next() { return GetUInt(u, v); }
    // [0, 1): the constant is one unit in the last place below 1/4294967297.
    double GetUniform() { return static_cast<double>(Next()) * 2.328306435996595e-10; }
  };

  // Which root drops of one chance drop this opening has used.
  class UsedMarks {
   public:
    explicit UsedMarks(size_t count);
    bool Used(size_t i) const { return count_ <= kInline ? inline_[i] : heap_[i]; }
    void Mark(size_t i) {
      if (count_ <= kInline) inline_[i] = true;
      else heap_[i] = true;
    }

   private:
    static constexpr size_t kInline = 64;
    size_t count_;
    bool inline_[kInline] = {};
    std::vector<bool> heap_;
  };

  // Min + trunc(u * (Max - Min)); Max itself never comes up unless Min == Max. One draw.
  static int32_t RollNumber(SharedRNG& rand, const WeightedDrop& drop);

  // Weighted pick; the total is the sum of the unused weights, accumulated in
  // single precision. Draws once, even for an empty list. nullptr: no entry.
  template <class T>
  static const T* SelectFromList(SharedRNG& rand, const std::vector<T>& drops, const UsedMarks* used = nullptr) {
    float listWeight = 0;
    for (size_t i = 0; i < drops.size(); ++i)
      if (!used || !used->Used(i)) listWeight += drops[i].Weight;
    return SelectFromList(rand, listWeight, drops, used);
  }

  // Weighted pick against a given total (the category pick's DropsWeight).
  template <class T>
  static const T* SelectFromList(SharedRNG& rand, float listWeight, const std::vector<T>& drops,
                                 const UsedMarks* used = nullptr) {
    const size_t i = PickIndex(rand, listWeight, drops, used);
    return i < drops.size() ? &drops[i] : nullptr;
  }

  static void MergeEntry(OrderedCounts& dict, const std::string& newkey, int32_t newValue) { dict.Add(newkey, newValue); }

  struct OpeningResult {
    OrderedCounts Currencies;  // currency id -> amount ("SOFT": seconds of production)
    OrderedCounts Items;       // item id -> cards
  };

  // Opens `bundle` with `seed`. `rates` are the prestige's category rates
  // (nullptr: none, every card list then finds no category); `owned` is every
  // card id the player owns in any world, taken before the opening.
  static OpeningResult OpenBundle(const Configs::BundleCustomData& bundle, const CategoryRates* rates,
                                  const OwnedItems& owned, uint32_t seed);

  // The whole opening of a catalog item id against the configuration: the
  // main world's bundle data and drop rates at `prestige`. An id without
  // bundle data opens to nothing with no draw. Logs the missing-rates lines.
  static OpeningResult LocalGrantBundleItemToPlayer(const Configs::ConfigTables& tables, const std::string& mainWorldId,
                                                    const std::string& bundleItemId, int32_t prestige,
                                                    const OwnedItems& owned, uint32_t seed);

 private:
  // The index of the pick, or drops.size() when none.
  template <class T>
  static size_t PickIndex(SharedRNG& rand, float listWeight, const std::vector<T>& drops, const UsedMarks* used) {
    double t = rand.GetUniform() * static_cast<double>(listWeight);
    for (size_t i = 0; i < drops.size(); ++i) {
      if (used && used->Used(i)) continue;
      t -= static_cast<double>(drops[i].Weight);
      if (t <= 0) return i;
    }
    return drops.size();
  }
};

}  // namespace Scripts
