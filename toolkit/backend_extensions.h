#pragma once
// Helpers over backend records, written against small views of our own so the
// toolkit does not depend on the backend layer. The backend layer adds thin
// overloads that take its item instance, bundle description and catalog item
// and forward the pieces here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Scripts::Orrindale::BackendExtensions {

// 100-ns ticks from 0001-01-01 00:00 to 1970-01-01 00:00.
inline constexpr int64_t kTicksAtUnixEpoch = 621'355'968'000'000'000;

// Ticks since 0001-01-01 00:00 UTC of a Unix time given as whole seconds and
// the 100-ns ticks within that second (exact, unlike a double of seconds).
constexpr int64_t TicksFromUnix(int64_t unixSeconds, int64_t ticksWithinSecond = 0) {
  return kTicksAtUnixEpoch + unixSeconds * 10'000'000 + ticksWithinSecond;
}

// The parts of an owned item instance that seed its server-owned bundle.
struct ItemInstanceSeedParts {
  // The purchase moment in UTC as ticks since 0001-01-01; none when the
  // instance has no purchase date.
  std::optional<int64_t> PurchaseDateTicks;
  std::string_view ItemId;  // the catalog item id
};

// The seed of a server-owned bundle instance: the 32-bit wrapped sum of the
// purchase-date hash, the stable hash of the signed-in player's backend id and
// the stable hash of the catalog item id.
uint32_t GetStableHashcode(const ItemInstanceSeedParts& instance, std::string_view backendId);

// What a bundle description holds; a null pointer is an absent description.
struct BundleContentsView {
  size_t BundledItemCount = 0;
  size_t BundledResultTableCount = 0;
  size_t BundledVirtualCurrencyCount = 0;
};

// True when the bundle is absent or bundles no items, result tables or currencies.
bool IsEmpty(const BundleContentsView* bundle);

// The crate id of a catalog item: the catalog keeps it in the item's image-URL field.
inline std::string CrateId(std::string_view itemImageUrl) { return std::string(itemImageUrl); }

}  // namespace Scripts::Orrindale::BackendExtensions
