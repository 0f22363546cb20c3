#include "server/items/server_catalog.h"

#include <filesystem>
#include <mutex>

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/fields/json_fields.h"

namespace Server {
namespace {

std::optional<Json> ReadJsonFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  Json j = Json::parse(text.str(), nullptr, false);
  if (j.is_discarded()) {
    Engine::Log::Error("Unreadable catalog file " + path.string());
    return std::nullopt;
  }
  return j;
}

}  // namespace

std::shared_ptr<const ServerCatalog> ServerCatalog::For(const ServerSettings& settings) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const ServerCatalog>> cache;
  std::lock_guard lock(mutex);
  auto& entry = cache[settings.ConfigFolder];
  if (!entry) {
    if (settings.ConfigFolder.empty()) {
      entry = std::make_shared<ServerCatalog>();
    } else {
      const auto root = std::filesystem::path(settings.ConfigFolder).parent_path();
      entry = Load((root / "catalog" / "main.json").string(), (root / "stores").string());
    }
  }
  return entry;
}

std::shared_ptr<const ServerCatalog> ServerCatalog::Load(const std::string& catalogFile,
                                                         const std::string& storesFolder) {
  auto catalog = std::make_shared<ServerCatalog>();
  if (auto j = ReadJsonFile(catalogFile); j && j->is_object()) {
    catalog->Version = j->value("CatalogVersion", std::string());
    if (auto items = j->find("Catalog"); items != j->end() && items->is_array()) {
      for (const auto& entry : *items) {
        Backend::CatalogItem item;
        if (!Engine::Fields::FromJson(entry, item, "catalog item") || item.ItemId.empty() || item.ItemClass.empty()) {
          Engine::Log::Error("Left out a catalog item without a readable id and class: " + entry.dump().substr(0, 80));
          continue;
        }
        if (catalog->index_.count(item.ItemId)) {
          Engine::Log::Error("The catalog lists " + item.ItemId + " twice; the first stays");
          continue;
        }
        catalog->index_[item.ItemId] = catalog->Items.size();
        catalog->Items.push_back(std::move(item));
      }
    }
  }
  std::error_code ec;
  if (!storesFolder.empty() && std::filesystem::is_directory(storesFolder, ec)) {
    for (const auto& file : std::filesystem::directory_iterator(storesFolder, ec)) {
      if (file.path().extension() != ".json") continue;
      auto j = ReadJsonFile(file.path());
      if (!j || !j->is_object() || !(*j)["StoreId"].is_string() || !(*j)["Store"].is_array()) continue;
      auto& store = catalog->stores_[(*j)["StoreId"].get<std::string>()];
      for (const auto& entry : (*j)["Store"]) {
        if (!entry.is_object() || !entry["ItemId"].is_string()) continue;
        std::map<std::string, uint32_t> prices;
        if (entry.contains("VirtualCurrencyPrices") && entry["VirtualCurrencyPrices"].is_object())
          for (auto p = entry["VirtualCurrencyPrices"].begin(); p != entry["VirtualCurrencyPrices"].end(); ++p)
            if (p->is_number_unsigned()) prices[p.key()] = p->get<uint32_t>();
        store[entry["ItemId"].get<std::string>()] = std::move(prices);
      }
    }
  }
  return catalog;
}

const Backend::CatalogItem* ServerCatalog::Find(const std::string& itemId) const {
  auto it = index_.find(itemId);
  return it == index_.end() ? nullptr : &Items[it->second];
}

const std::map<std::string, uint32_t>* ServerCatalog::Prices(const std::string& storeId,
                                                             const std::string& itemId) const {
  if (!storeId.empty()) {
    auto store = stores_.find(storeId);
    if (store != stores_.end()) {
      auto item = store->second.find(itemId);
      if (item != store->second.end()) return &item->second;
    }
  }
  const Backend::CatalogItem* item = Find(itemId);
  return item ? &item->VirtualCurrencyPrices : nullptr;
}

}  // namespace Server
