#pragma once
// The server's own catalog and stores (content/catalog/main.json and
// content/stores/*.json beside the configuration folder), read once per
// folder and immutable afterwards, so handlers on any thread share them.
// Prices and item classes always come from here, never from a request.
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
  // Whether the store lists the item.
  bool Sells(const std::string& storeId, const std::string& itemId) const {
    auto store = stores_.find(storeId);
    return store != stores_.end() && store->second.count(itemId) > 0;
  }

 private:
  std::map<std::string, size_t> index_;
  std::map<std::string, std::map<std::string, std::map<std::string, uint32_t>>> stores_;  // store -> item -> prices
};

}  // namespace Server
