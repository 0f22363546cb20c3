/*
 * Computes a 32-bit seed from an item's purchase date and two ids, and tells whether a bundle
 * holds nothing.
 */
#include "toolkit/backend_extensions.h"

#include "toolkit/string_extensions.h"

namespace Scripts::Orrindale::BackendExtensions {

uint32_t GetStableHashcode(const ItemInstanceSeedParts& instance, std::string_view backendId) {
  uint32_t dateHash = 0;
  if (instance.PurchaseDateTicks) {
    const auto t = static_cast<uint64_t>(*instance.PurchaseDateTicks);
    // Folds the high half of the ticks into the low half, so both affect the hash; without a date
    // it stays 0.
    dateHash = static_cast<uint32_t>(t) ^ static_cast<uint32_t>(t >> 32);
  }
  // Unsigned, so overflow wraps modulo 2^32.
  return dateHash + static_cast<uint32_t>(StringExtensions::GetStableHashCode(backendId)) +
         static_cast<uint32_t>(StringExtensions::GetStableHashCode(instance.ItemId));
}

bool IsEmpty(const BundleContentsView* bundle) {
  return bundle == nullptr ||
         (bundle->BundledItemCount == 0 && bundle->BundledResultTableCount == 0 && bundle->BundledVirtualCurrencyCount == 0);
}

}  // namespace Scripts::Orrindale::BackendExtensions
