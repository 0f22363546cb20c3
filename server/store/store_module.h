#pragma once
// Real-money purchases: "RedeemStoreReceipt" {Receipt, StoreId} takes a
// receipt of the platform store (services/store/store_receipt.h) and grants
// what it paid for, once ever per transaction.
//
// The receipt must be correctly signed, of the signed-in player, not older
// than StoreReceiptMaxAgeSeconds (nor from the future), for an item tagged
// "IAP" that the named store lists; a subscription's receipt must not have
// expired. A transaction id is redeemed once for all players; the same
// player sending it again gets the stored reply. The grant is the one
// PurchaseItem makes (a bundle becomes an instance that ProcessItems opens,
// a card one more card); a subscription extends the server-held VIP period
// (server/store/vip_subscription.h). Reply: {"Items": [...], "TransactionId"}.
//
// "GetStoreItems" {StoreId, CatalogVersion} answers a store of the catalog
// (content/stores): its answered StoreId (a dated alias of
// content/stores/aliases.json while it runs, else the one asked for), its
// CatalogVersion, MarketingData and entries (ItemId, VirtualCurrencyPrices,
// CustomData as an object or null).
#include "server/server_module.h"

namespace Server {

class StoreModule final : public ServerModule {
 public:
  std::string_view Name() const override { return "store"; }
  std::vector<Migration> Migrations() const override;
  void Register(ModuleRegistry& registry) override;
};

}  // namespace Server
