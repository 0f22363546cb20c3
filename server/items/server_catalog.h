#pragma once
// The server's own catalog and stores (content/catalog/main.json and
// content/stores/*.json beside the configuration folder), read once per
// folder and immutable afterwards, so handlers on any thread share them.
// Prices and item classes always come from here, never from a request.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/wire/items_wire.h"
#include "server/server_module.h"

namespace Server {

class ServerCatalog {
 public:
  // The catalog of the settings' configuration folder (empty when it has none).
  static std::shared_ptr<const ServerCatalog> For(const ServerSettings& settings);
  // Reads a catalog file and a stores folder; problems are logged and the bad entries left out.
  static std::shared_ptr<const ServerCatalog> Load(const std::string& catalogFile, const std::string& storesFolder);

  std::string Version;  // the catalog version ("main")
  std::vector<Backend::CatalogItem> Items;  // in file order

  const Backend::CatalogItem* Find(const std::string& itemId) const;
  // The price list of an item: the store's when `storeId` names a store that
  // sells it, else the catalog item's own.
  const std::map<std::string, uint32_t>* Prices(const std::string& storeId, const std::string& itemId) const;
  bool HasStore(const std::string& storeId) const { return stores_.count(storeId) > 0; }
  // A store as the backend answers it: its entries in file order, each with
  // its prices (only those within the int32 range the purchase call sends)
  // and its custom data as an object (null when it has none).
  struct StoreDocument {
    std::string StoreId;
    std::string CatalogVersion;
    Json MarketingData;  // object
    Json Entries;        // [{"ItemId","VirtualCurrencyPrices","CustomData"}]
  };
  // The store, or null when the catalog has none of that id.
  const StoreDocument* Store(const std::string& storeId) const;
  // The store a request for `storeId` is answered with at `nowSeconds`: a
  // dated alias (content/stores/aliases.json) running then, else the store itself.
  std::string AnsweredStoreId(const std::string& storeId, double nowSeconds) const;

  // Whether the store lists the item.
  bool Sells(const std::string& storeId, const std::string& itemId) const {
    auto store = stores_.find(storeId);
    return store != stores_.end() && store->second.count(itemId) > 0;
  }

 private:
  std::map<std::string, size_t> index_;
  struct StoreAlias {
    std::string Requested, Answered;
    double From = 0, Until = 0;
  };
  std::map<std::string, std::map<std::string, std::map<std::string, uint32_t>>> stores_;  // store -> item -> prices
  std::map<std::string, StoreDocument> documents_;
  std::vector<StoreAlias> aliases_;  // in file order; the first running one wins

  void LoadStore(const std::filesystem::path& file);
  void LoadAliases(const std::filesystem::path& file);
};

}  // namespace Server
