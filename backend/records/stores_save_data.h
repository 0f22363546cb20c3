#pragma once
// The shop's bookkeeping inside the account record.
#include <map>
#include <string>
#include <vector>

#include "engine/fields/enum_names.h"
#include "engine/fields/fields.h"

namespace Scripts {

// Spelled as the saved records have always spelled it.
enum class SalwWindowState { Unseen = 0, InitialShow = 1, FinalShow = 2 };
VH_ENUM_NAMES(SalwWindowState, Unseen, InitialShow, FinalShow)

struct PurchaseReceipt {
  std::string ItemId;
  std::string WorldId;
  double TimeOfPurchase = 0;  // -1 for receipts made from the old purchase history

  VH_FIELDS(PurchaseReceipt, ItemId, WorldId, TimeOfPurchase)
};

struct StoresSaveData {
  std::vector<PurchaseReceipt> Receipts;
  std::map<std::string, double> SalesSeenTime;                         // sale id -> when it ends
  std::map<std::string, std::vector<std::string>> PreviousActiveStores;  // world id -> store ids
  std::map<std::string, SalwWindowState> SaleWindowShownState;          // sale id -> state
  std::vector<std::string> SaleWindowShown;
  // Older form of Receipts; only the store-receipt migration reads it.
  std::vector<std::string> PurchaseHistory;

  VH_FIELDS(StoresSaveData, Receipts, SalesSeenTime, PreviousActiveStores, SaleWindowShownState, SaleWindowShown,
            PurchaseHistory)
};

}  // namespace Scripts
