/*
 * Loads the catalog, stores and store aliases from JSON into one object and answers lookups of
 * items, prices and stores from it. For keeps one instance per configuration folder, and Load
 * builds it, the catalog file first because store files fall back to its version. A store is held
 * twice, as a price map and as a document, both filled by LoadStore from the same entries. Lookups
 * return pointers into the catalog, so a caller must hold its shared_ptr while using them.
 */
#include "server/items/server_catalog.h"

#include <filesystem>
#include <mutex>

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/fields/json_fields.h"
#include "toolkit/orr_time.h"

namespace Server {
namespace {

// A missing file gives nullopt silently, a malformed one is also logged. Parsing runs with
// exceptions off, so bad text comes back as a discarded value instead of throwing.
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
  // Held through the load as well, so two first requests for one folder cannot both read the
  // files.
  std::lock_guard lock(mutex);
  auto& entry = cache[settings.ConfigFolder];
  if (!entry) {
    if (settings.ConfigFolder.empty()) {
      entry = std::make_shared<ServerCatalog>();
    } else {
      // The catalog and stores lie beside the folder: content/config leads to
      // content/catalog/main.json and content/stores.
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
        // Taken before push_back, so the size is the position the item is about to get. A position
        // stays right when the vector reallocates; a pointer would not.
        catalog->index_[item.ItemId] = catalog->Items.size();
        catalog->Items.push_back(std::move(item));
      }
    }
  }
  std::error_code ec;
  if (!storesFolder.empty() && std::filesystem::is_directory(storesFolder, ec)) {
    for (const auto& file : std::filesystem::directory_iterator(storesFolder, ec)) {
      if (file.path().extension() != ".json") continue;
      if (file.path().filename() == "aliases.json") catalog->LoadAliases(file.path());
      else catalog->LoadStore(file.path());
    }
  }
  return catalog;
}

void ServerCatalog::LoadStore(const std::filesystem::path& file) {
  auto j = ReadJsonFile(file);
  // The object test must come first: operator[] adds a null for a missing key, which then fails
  // the type test, but it throws on a list or a number.
  if (!j || !j->is_object() || !(*j)["StoreId"].is_string() || !(*j)["Store"].is_array()) {
    Engine::Log::Error("Left out the store file " + file.string() + ": it needs a StoreId and a Store list");
    return;
  }
  const std::string storeId = (*j)["StoreId"].get<std::string>();
  auto& store = stores_[storeId];
  StoreDocument& doc = documents_[storeId];
  doc.StoreId = storeId;
  doc.CatalogVersion = (*j)["CatalogVersion"].is_string() ? (*j)["CatalogVersion"].get<std::string>() : Version;
  doc.MarketingData = (*j)["MarketingData"].is_object() ? (*j)["MarketingData"] : Json{{"DisplayName", storeId}};
  doc.Entries = Json::array();
  for (const auto& entry : (*j)["Store"]) {
    if (!entry.is_object() || !entry.contains("ItemId") || !entry["ItemId"].is_string()) continue;
    const std::string itemId = entry["ItemId"].get<std::string>();
    std::map<std::string, uint32_t> prices;
    Json priceJson = Json::object();
    if (entry.contains("VirtualCurrencyPrices") && entry["VirtualCurrencyPrices"].is_object()) {
      for (auto p = entry["VirtualCurrencyPrices"].begin(); p != entry["VirtualCurrencyPrices"].end(); ++p) {
        // The purchase call sends a price as an int32: a larger one could never be paid.
        if (!p->is_number_unsigned() || p->get<uint64_t>() > 2147483647u) {
          Engine::Log::Error("Store " + storeId + ": " + itemId + " has a price in " + p.key() +
                             " that is not a whole number from 0 to 2147483647; left out");
          continue;
        }
        prices[p.key()] = p->get<uint32_t>();
        priceJson[p.key()] = p->get<uint32_t>();
      }
    }
    // Custom data may be an object or a string holding JSON text. Whatever cannot be read as an
    // object becomes null, and the entry itself is kept.
    Json customData = nullptr;
    if (entry.contains("CustomData")) {
      const Json& data = entry["CustomData"];
      if (data.is_object()) customData = data;
      else if (data.is_string()) customData = Json::parse(data.get<std::string>(), nullptr, false);
      if (customData.is_discarded() || !(customData.is_object() || customData.is_null())) {
        Engine::Log::Error("Store " + storeId + ": " + itemId + " has custom data that is not an object; left out");
        customData = nullptr;
      }
    }
    // An item listed twice in the file overwrites its prices here but gets a second document
    // entry, so a reader of the entries must take the last one to match these prices.
    store[itemId] = std::move(prices);
    doc.Entries.push_back(Json{{"ItemId", itemId}, {"VirtualCurrencyPrices", std::move(priceJson)},
                               {"CustomData", std::move(customData)}});
  }
}

void ServerCatalog::LoadAliases(const std::filesystem::path& file) {
  auto j = ReadJsonFile(file);
  if (!j || !j->is_array()) {
    Engine::Log::Error("The store aliases " + file.string() + " are not a list");
    return;
  }
  for (const auto& row : *j) {
    auto text = [&](const char* name) {
      return row.is_object() && row.contains(name) && row[name].is_string() ? row[name].get<std::string>() : "";
    };
    StoreAlias alias{text("Requested"), text("Answered")};
    auto [from, fromOk] = Scripts::Orrindale::OrrTime::GetTimeFromString(text("From"));
    auto [until, untilOk] = Scripts::Orrindale::OrrTime::GetTimeFromString(text("Until"));
    if (alias.Requested.empty() || alias.Answered.empty() || !fromOk || !untilOk || until <= from) {
      Engine::Log::Error("Left out a store alias without Requested, Answered and a From before its Until: " +
                         row.dump().substr(0, 120));
      continue;
    }
    alias.From = from;
    alias.Until = until;
    aliases_.push_back(std::move(alias));
  }
}

const ServerCatalog::StoreDocument* ServerCatalog::Store(const std::string& storeId) const {
  auto it = documents_.find(storeId);
  return it == documents_.end() ? nullptr : &it->second;
}

// From lies inside the window and Until outside it, so an alias ending at 1000 no longer applies
// at 1000. An alias to a store that was not loaded is passed over, and the answered id is not
// itself looked up as an alias.
std::string ServerCatalog::AnsweredStoreId(const std::string& storeId, double nowSeconds) const {
  for (const StoreAlias& alias : aliases_)
    if (alias.Requested == storeId && nowSeconds >= alias.From && nowSeconds < alias.Until && Store(alias.Answered))
      return alias.Answered;
  return storeId;
}

const Backend::CatalogItem* ServerCatalog::Find(const std::string& itemId) const {
  auto it = index_.find(itemId);
  return it == index_.end() ? nullptr : &Items[it->second];
}

// A known store that lacks the item also falls through to the catalog's prices, so a result does
// not prove that the store sells it; Sells tells that.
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
