#pragma once
// Catalog: every card, bundle, crate, time warp and shop item the game can
// grant or sell, by item id. Fetched with "GetCatalog" and cached in the
// player preference "Catalog"; the cache is used only while the downloaded
// configuration itself is unchanged.
#include <map>
#include <string>
#include <vector>

#include "backend/wire/items_wire.h"
#include "toolkit/singleton.h"

namespace Scripts {

class Catalog : public Orrindale::Singleton<Catalog> {
 public:
  static constexpr std::string_view StaticTypeName = "Catalog";
  std::string_view TypeName() const override { return StaticTypeName; }
  static constexpr const char* FunctionName = "GetCatalog";
  static constexpr const char* PreferenceKey = "Catalog";

  bool LoadingCatalog = false;
  std::map<std::string, Backend::CatalogItem> CatalogItems;
  bool MainCatalogLoaded = false;  // never set; start-up tests it together with LoadingCatalog
  std::vector<Backend::CatalogItem> FullCatalog;
  int NumPrestigesToTest = 10;
  bool ProcessAllItems = false;

  void Initialize();
  void CleanUp() {}
  // The reply of "GetCatalog" (public for the call layer's callback and tests).
  void OnCatalogReceived(const Backend::CatalogResponse& response);

  // The catalog item, or nullptr (logging the lookup's assertion).
  const Backend::CatalogItem* Find(const std::string& itemId) const;
  bool Has(const std::string& itemId) const { return CatalogItems.count(itemId) > 0; }

  // Developers' check (no caller in the game): logs an error for each bundle
  // of the loaded world that cannot be opened soundly (core/drop_check.h).
  // Returns the lines it logged.
  std::vector<std::string> ValidateWorldDrops() const;

 private:
  bool LoadCached();
  // Fills CatalogItems from FullCatalog; items without an id or class are
  // refused (logged) and a later duplicate of an id does not replace the first.
  void Index();
};

}  // namespace Scripts
