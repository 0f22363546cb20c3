#pragma once
// "PurchaseManager": buys the cards an owned item lacks for its next rank with
// in-game currency. The server prices the cards from its own settings and the
// item's own rarity and checks the count against its own stack; the Rarity
// sent is informative only. CardsBefore (the card count of the device's
// stack when it bought) names the purchase: the same request sent again gets
// the first reply and nothing more, while buying again (the stack then holds
// more) is a purchase of its own.
#include <cstdint>
#include <string>

#include "backend/call_layer/default_parameters.h"
#include "backend/config/item_types.h"
#include "engine/fields/fields.h"

namespace Scripts {

inline constexpr const char* PurchaseManagerFunction = "PurchaseManager";

struct PurchaseManagerRequest : Backend::DefaultParameters {
  std::string ManagerId;
  int32_t Count = 0;
  ::Scripts::Rarity Rarity = ::Scripts::Rarity::INVALID;
  int32_t CardsBefore = 0;

  VH_FIELDS_EXTENDS(PurchaseManagerRequest, Backend::DefaultParameters, ManagerId, Count, Rarity, CardsBefore)
};

// The reply has no fields; the caller adds the cards through Inventory::AddLocalItems.
struct PurchaseManagerResponse {
  using FieldsOwner = PurchaseManagerResponse;
  template <class VhSelf, class VhVisitor>
  static void VisitFieldsOf(VhSelf&, VhVisitor&&) {}
  template <class VhVisitor>
  void VisitFields(VhVisitor&&) const {}
  template <class VhVisitor>
  void VisitFields(VhVisitor&&) {}
};

}  // namespace Scripts
