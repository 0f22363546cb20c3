#pragma once
// What kind of reward an id is (one item, a currency, a bundle of several
// things or nothing), for the screens that show a reward before it is given.
// Answers come from the catalog and the bundle drop data and are cached per
// id until the game reloads; a cached answer holds copies, never pointers
// into configuration that a reload frees.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/config/bundle_data.h"
#include "backend/wire/items_wire.h"
#include "engine/fields/enum_names.h"

enum class RewardType : int32_t { INVALID = 0, SingleItem = 1, VC = 2, Bundle = 3, Nothing = 4 };
VH_ENUM_NAMES(RewardType, INVALID, SingleItem, VC, Bundle, Nothing)

struct Reward {
  std::string ItemId;
  RewardType Type = RewardType::INVALID;
  std::optional<Scripts::Configs::BundleCustomData> Data = Scripts::Configs::BundleCustomData{};

  struct OneItem {
    bool IsOne = false;
    const Backend::CatalogItem* Item = nullptr;  // the catalog's, valid until the catalog reloads
    int32_t Count = 0;
  };
  // One hardcoded drop of a fixed count and no chance drops: (true, item, count).
  OneItem IsOneItem() const;
};

class Rewards {
 public:
  static std::shared_ptr<const Reward> GetRewards(const std::string& id, bool unsafePullFromPersistentMain = false);
  static std::shared_ptr<Reward> GetItemRewards(const std::string& itemId, bool unsafePullFromPersistentMain = false);
  // Game::Reload clears the cache with the configuration it was built from.
  static void ClearCache() { RewardDictionary().clear(); }
  static std::map<std::string, std::shared_ptr<const Reward>>& RewardDictionary();
};

// A row of the trophy-road window is bound by the screen that shows it; the
// reward handlers and drop tables below have no users yet.
namespace Scripts {

enum class HandlerType : int32_t {};

class IRewardHandler {
 public:
  virtual ~IRewardHandler() = default;
  virtual bool HandlePurchase(const std::string& handlerData, const std::string& productId) = 0;
  virtual std::string DynamicLabel(const std::string& handlerData, const std::string& productId) = 0;
};

class RewardHandlers {
 public:
  std::map<HandlerType, std::shared_ptr<IRewardHandler>> Handlers;

  static RewardHandlers& Instance();
  void RegisterHandler(HandlerType type, std::shared_ptr<IRewardHandler> handler);
  bool HandleReward(HandlerType type, const std::string& productId, const std::string& data);
};

enum class ResultTableNodeType : int32_t { TableId = 0, ItemId = 1 };

struct DropTableNode {
  std::string ResultItem;
  ResultTableNodeType ResultItemType = ResultTableNodeType::TableId;
  int32_t Weight = 0;
};

struct DropTable {
  std::string CatalogVersionString;
  std::vector<DropTableNode> Nodes;
  std::string TableId;
};

}  // namespace Scripts
