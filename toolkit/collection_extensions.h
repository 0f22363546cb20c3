#pragma once
// Lookups over maps and lists that log an assertion and yield a default
// instead of failing, plus small selection and joining helpers. A lookup that
// misses returns the default value (empty, 0, false); callers that go on must
// tolerate it.
//
// Map operations take any map with find/try_emplace (std::map,
// std::unordered_map); list operations take any sequence.
#include <any>
#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "toolkit/orr_assert.h"
#include "toolkit/text_form.h"
#include "toolkit/type_name.h"

namespace Scripts::Orrindale {

template <class M>
concept MapLike = requires(M& m, const typename M::key_type& k) {
  typename M::key_type;
  typename M::mapped_type;
  m.find(k);
  m.end();
};

template <class L>
concept ListLike = std::ranges::input_range<L> && !MapLike<std::remove_cvref_t<L>>;

template <class L>
using ItemOf = std::remove_cvref_t<std::ranges::range_value_t<L>>;

// A one-to-many lookup: key -> group of values, groups in the order their keys
// first appeared.
template <class K, class V>
class Lookup {
 public:
  using Group = std::vector<V>;
  void Add(K key, V value) {
    for (auto& g : groups_)
      if (g.first == key) {
        g.second.push_back(std::move(value));
        return;
      }
    groups_.emplace_back(std::move(key), Group{std::move(value)});
  }
  const Group* Find(const K& key) const {
    for (const auto& g : groups_)
      if (g.first == key) return &g.second;
    return nullptr;
  }
  const std::vector<std::pair<K, Group>>& Groups() const { return groups_; }

 private:
  std::vector<std::pair<K, Group>> groups_;
};

namespace CollectionExtensions {

namespace Detail {

template <class K>
std::string LookupKeyText(const K& key) {
  if constexpr (requires { key == nullptr; }) {
    if (key == nullptr) return "NULL";
  }
  return TextForm(key);
}

template <class A, class B>
float SqrDistance(const A& a, const B& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  float d = dx * dx + dy * dy;
  if constexpr (requires { a.z; b.z; }) {
    const float dz = a.z - b.z;
    d += dz * dz;
  }
  return d;
}

// The weighted pick for a draw r in [0, total]: the first item whose running
// sum reaches r; the first item when rounding leaves none.
template <ListLike L, class W>
ItemOf<L> PickWeighted(const L& list, W&& getWeight, float r) {
  float running = 0;
  for (const auto& item : list) {
    running += static_cast<float>(getWeight(item));
    if (running >= r) return item;
  }
  return *std::ranges::begin(list);
}

template <class K>
constexpr bool Hashable = requires(const K& k) { std::hash<K>{}(k); };

}  // namespace Detail

// ---- Map lookups ------------------------------------------------------------

// The value under `key`; on a miss asserts (listing every key) and returns the
// value type's default.
template <MapLike M, class K>
typename M::mapped_type Get(const M& map, const K& key, std::string_view container = "dictionary") {
  auto it = map.find(key);
  if (it != map.end()) return it->second;
  std::string message = "Error getting value from ";
  message.append(container).append(". Key: ").append(TextForm(key)).append("\nAll keys:\n");
  bool first = true;
  for (const auto& kv : map) {
    if (!first) message += ", ";
    first = false;
    message += TextForm(kv.first);
  }
  Orr::Assert(false, message);
  return typename M::mapped_type{};
}

// The group under `key`; on a miss asserts and returns an empty group.
template <class K, class V, class Key>
const std::vector<V>& Get(const Lookup<K, V>& lookup, const Key& key, std::string_view container = "dictionary") {
  if (const auto* group = lookup.Find(key)) return *group;
  std::string message = "Error getting value from ";
  message.append(container).append(". Key: ").append(Detail::LookupKeyText(key)).append("\nAll keys:\n");
  bool first = true;
  for (const auto& g : lookup.Groups()) {
    if (!first) message += ", ";
    first = false;
    message += Detail::LookupKeyText(g.first);
  }
  Orr::Assert(false, message);
  static const std::vector<V> kEmpty;
  return kEmpty;
}

// (value, found); the value is the default when the key is missing.
template <MapLike M, class K>
std::pair<typename M::mapped_type, bool> TryGet(const M& map, const K& key) {
  auto it = map.find(key);
  if (it == map.end()) return {typename M::mapped_type{}, false};
  return {it->second, true};
}

template <MapLike M, class K>
typename M::mapped_type TryGet(const M& map, const K& key, const typename M::mapped_type& defaultValue) {
  auto it = map.find(key);
  return it == map.end() ? defaultValue : it->second;
}

// The stored value; a missing key first gets `def`.
template <MapLike M, class K>
typename M::mapped_type& GetOrInsertDefault(M& map, const K& key,
                                            const typename M::mapped_type& def = typename M::mapped_type{}) {
  return map.try_emplace(key, def).first->second;
}

// `def` when the key is missing, the type's default for an empty stored value,
// else the stored value as T. A stored value of another type is logged and
// gives `def`.
template <class T, MapLike M, class K>
  requires std::is_same_v<typename M::mapped_type, std::any>
T ConvertOrDefault(const M& map, const K& key, const T& def) {
  auto it = map.find(key);
  if (it == map.end()) return def;
  if (!it->second.has_value()) return T{};
  if (const T* value = std::any_cast<T>(&it->second)) return *value;
  Engine::Log::Error("ConvertOrDefault: the value under " + TextForm(key) + " is not a " +
                     std::string(FieldTypeName<T>()));
  return def;
}

// A new map from the pairs `itemToKeyAndValue` gives, in order; a repeated key
// is overwritten after a warning. The map type may be named:
// ToDictionary<std::map<std::string, int>>(items, f).
template <class Map = void, ListLike L, class F>
auto ToDictionary(const L& items, F&& itemToKeyAndValue) {
  using Pair = std::remove_cvref_t<std::invoke_result_t<F&, const ItemOf<L>&>>;
  using K = std::remove_cvref_t<typename Pair::first_type>;
  using V = std::remove_cvref_t<typename Pair::second_type>;
  using Default = std::conditional_t<Detail::Hashable<K>, std::unordered_map<K, V>, std::map<K, V>>;
  using Result = std::conditional_t<std::is_void_v<Map>, Default, Map>;
  Result result;
  for (const auto& item : items) {
    Pair kv = itemToKeyAndValue(item);
    auto it = result.find(kv.first);
    if (it != result.end()) {
      Engine::Log::Warning("Duplicate key:" + TextForm(kv.first) + " found in collection. Data will be overwritten");
      it->second = std::move(kv.second);
    } else {
      result.emplace(std::move(kv.first), std::move(kv.second));
    }
  }
  return result;
}

// Copies every pair of `source` into `dest`, overwriting existing keys.
template <MapLike Dest, MapLike Source>
void AddAllKVPFrom(Dest& dest, const Source& source) {
  for (const auto& [key, value] : source) dest.insert_or_assign(key, typename Dest::mapped_type(value));
}

// ---- List lookups -----------------------------------------------------------

// The first item whose selector(item) equals `value`; on a miss asserts with
// every selector value (each followed by ", ") and returns empty.
template <ListLike L, class Selector, class Value>
  requires std::invocable<Selector&, const ItemOf<L>&>
ItemOf<L> Get(const L& list, Selector&& selector, const Value& value) {
  for (const auto& item : list)
    if (selector(item) == value) return item;
  std::string contents;
  for (const auto& item : list) contents.append(TextForm(selector(item))).append(", ");
  Orr::Assert(false, "Couldn't find item in list with value: " + TextForm(value) + ", contents: " + contents);
  return ItemOf<L>{};
}

// The first item that satisfies `predicate`; on a miss asserts and returns empty.
template <ListLike L, class Predicate>
  requires std::predicate<Predicate&, const ItemOf<L>&>
ItemOf<L> Get(const L& list, Predicate&& predicate) {
  for (const auto& item : list)
    if (predicate(item)) return item;
  std::string message = "Get could not find element. Contents: ";
  bool first = true;
  for (const auto& item : list) {
    if (!first) message += ", ";
    first = false;
    message += TextForm(item);
  }
  Orr::Assert(false, message);
  return ItemOf<L>{};
}

// (item, found): the first item whose selector(item) equals `value`.
template <ListLike L, class Selector, class Value>
  requires std::invocable<Selector&, const ItemOf<L>&>
std::pair<ItemOf<L>, bool> TryGet(const L& list, Selector&& selector, const Value& value) {
  for (const auto& item : list)
    if (selector(item) == value) return {item, true};
  return {ItemOf<L>{}, false};
}

// (item, found): the last item that satisfies `predicate`.
template <std::ranges::bidirectional_range L, class Predicate>
std::pair<ItemOf<L>, bool> TryLast(const L& list, Predicate&& predicate) {
  for (auto it = std::ranges::rbegin(list); it != std::ranges::rend(list); ++it)
    if (predicate(*it)) return {*it, true};
  return {ItemOf<L>{}, false};
}

// ---- Joining and emptiness --------------------------------------------------

template <ListLike L, class Getter>
std::string StringSeparate(const L& items, Getter&& getter, std::string_view separator) {
  std::string out;
  bool first = true;
  for (const auto& item : items) {
    if (!first) out.append(separator);
    first = false;
    out += TextForm(getter(item));
  }
  return out;
}

template <ListLike L>
std::string StringSeparate(const L& items, std::string_view separator) {
  return StringSeparate(items, [](const auto& item) -> const auto& { return item; }, separator);
}

template <class C>
bool IsNullOrEmpty(const C* collection) {
  return collection == nullptr || std::ranges::empty(*collection);
}
template <class C>
  requires std::ranges::range<C>
bool IsNullOrEmpty(const C& collection) {
  return std::ranges::empty(collection);
}

template <class C>
bool Has(const C* list) {
  return list != nullptr && !std::ranges::empty(*list);
}
template <class C>
  requires std::ranges::range<C>
bool Has(const C& list) {
  return !std::ranges::empty(list);
}

// ---- Stacks and random picks ------------------------------------------------

// Removes and returns the last element; an empty list asserts and gives the
// default instead of failing.
template <class T>
T Pop(std::vector<T>& list) {
  if (list.empty()) {
    Orr::Assert(false, "List was empty");
    return T{};
  }
  T item = std::move(list.back());
  list.pop_back();
  return item;
}
template <class T>
T Pop(std::vector<T>* list) {
  if (!list) {
    Orr::Assert(false, "List was null");
    return T{};
  }
  return Pop(*list);
}

// A uniformly drawn element, from the engine's shared random source.
template <class T>
T GetRandom(const std::vector<T>& list) {
  if (list.empty()) {
    Orr::Assert(false, "list had count 0");
    return T{};
  }
  return list[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(list.size())))];
}
template <class T>
T GetRandom(const std::vector<T>* list) {
  if (!list) {
    Orr::Assert(false, "list was null");
    return T{};
  }
  return GetRandom(*list);
}
template <class T>
T GetRandom(const std::vector<T>& list, const T& thisDefault) {
  if (list.empty()) return thisDefault;
  return list[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(list.size())))];
}
template <class T>
T GetRandom(const std::vector<T>* list, const T& thisDefault) {
  if (!list) {
    Orr::Assert(false, "list was null");
    return thisDefault;
  }
  return GetRandom(*list, thisDefault);
}
template <class T, size_t N>
T GetRandom(const std::array<T, N>& array) {
  if constexpr (N == 0) {
    Orr::Assert(false, "array had length 0");
    return T{};
  } else {
    return array[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(N)))];
  }
}
template <class T>
T GetRandom(std::span<const T> array) {
  if (array.empty()) {
    Orr::Assert(false, "array had length 0");
    return T{};
  }
  return array[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(array.size())))];
}

// -1 for an empty array, else a uniform index.
template <class Array>
  requires std::ranges::sized_range<Array>
int GetRandomIndex(const Array& array) {
  const int n = static_cast<int>(std::ranges::size(array));
  if (n == 0) return -1;
  return Engine::Random::Range(0, n);
}
template <class Array>
int GetRandomIndex(const Array* array) {
  if (!array) {
    Orr::Assert(false);
    return -1;
  }
  return GetRandomIndex(*array);
}

// An item drawn with probability proportional to its weight (32-bit floats; the
// draw includes both 0 and the total).
template <ListLike L, class W>
ItemOf<L> GetWeightedRandom(const L& list, W&& getWeight) {
  if (std::ranges::empty(list)) {
    Orr::Assert(false, "list had count 0");
    return ItemOf<L>{};
  }
  float total = 0;
  for (const auto& item : list) total += static_cast<float>(getWeight(item));
  return Detail::PickWeighted(list, getWeight, Engine::Random::Range(0.0f, total));
}
template <ListLike L, class W>
ItemOf<L> GetWeightedRandom(const L* list, W&& getWeight) {
  if (!list) {
    Orr::Assert(false, "list was null");
    return ItemOf<L>{};
  }
  return GetWeightedRandom(*list, getWeight);
}

// ---- Nearest and extremes ---------------------------------------------------

// (item, found): the item whose position is nearest to `position` (squared
// distance); among equal distances the earliest wins.
template <ListLike L, class Selector, class Position>
std::pair<ItemOf<L>, bool> GetClosest(const L& list, Selector&& selector, const Position& position) {
  float best = std::numeric_limits<float>::infinity();
  std::pair<ItemOf<L>, bool> result{ItemOf<L>{}, false};
  for (const auto& item : list) {
    const float d = Detail::SqrDistance(selector(item), position);
    if (d < best) {
      best = d;
      result = {item, true};
    }
  }
  return result;
}

// As GetClosest, where `selector` gives (position, include) and only included
// items take part.
template <ListLike L, class Selector, class Position>
std::pair<ItemOf<L>, bool> GetClosestSkipSome(const L& list, Selector&& selector, const Position& position) {
  float best = std::numeric_limits<float>::infinity();
  std::pair<ItemOf<L>, bool> result{ItemOf<L>{}, false};
  for (const auto& item : list) {
    const auto [itemPosition, include] = selector(item);
    if (!include) continue;
    const float d = Detail::SqrDistance(itemPosition, position);
    if (d < best) {
      best = d;
      result = {item, true};
    }
  }
  return result;
}

// The first item with the greatest key; empty for an empty source.
template <ListLike L, class Selector, class Comparer = std::less<>>
ItemOf<L> MaxBy(const L& source, Selector&& selector, Comparer comparer = {}) {
  auto it = std::ranges::begin(source);
  const auto end = std::ranges::end(source);
  if (it == end) return ItemOf<L>{};
  ItemOf<L> best = *it;
  auto bestKey = selector(best);
  for (++it; it != end; ++it) {
    auto key = selector(*it);
    if (comparer(bestKey, key)) {
      best = *it;
      bestKey = std::move(key);
    }
  }
  return best;
}

// The first item with the smallest key; empty for an empty source.
template <ListLike L, class Selector, class Comparer = std::less<>>
ItemOf<L> MinBy(const L& source, Selector&& selector, Comparer comparer = {}) {
  // MaxBy with the order reversed: a later item wins only when strictly smaller.
  return MaxBy(source, std::forward<Selector>(selector),
               [&comparer](const auto& a, const auto& b) { return comparer(b, a); });
}

// Pairs split into their parts (structured bindings do the same).
template <class K, class V>
void Deconstruct(const std::pair<K, V>& pair, K& key, V& value) {
  key = pair.first;
  value = pair.second;
}

}  // namespace CollectionExtensions
}  // namespace Scripts::Orrindale
