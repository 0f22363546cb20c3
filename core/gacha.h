#pragma once
// Gacha: the reward service. It turns what a bundle opening drew, or what
// the server granted as item instances, into the player's cards and
// currencies and into what the player sees (the crate reveal, the currency
// sprays), and confirms server-owned bundles with "ProcessItems", one call
// at a time. The opening itself is shared with the server (core/items/).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backend/wire/items_wire.h"
#include "core/definitions/crate_definition.h"
#include "core/items/gacha_opening.h"
#include "core/reward_presentation.h"
#include "engine/core/routine.h"
#include "toolkit/event.h"
#include "toolkit/singleton.h"

namespace Scripts {

// How a grant shows itself. As the queued purchase's int flags: bit 0
// silentChestAnim, bit 1 forceChest, bit 2 currencySilent, bit 3 falseGrant.
struct PurchaseDisplayFlags {
  bool silentChestAnim = false;  // no crate reveal
  bool forceChest = false;       // crate reveal even for a single reward
  bool currencySilent = false;   // deposit at once, without a spray
  bool falseGrant = false;       // display only: nothing added or deposited

  static constexpr PurchaseDisplayFlags Bundle() { return {false, true, false, false}; }
  static constexpr PurchaseDisplayFlags Currency() { return {true, false, false, false}; }
  static constexpr PurchaseDisplayFlags SingleItem() { return {}; }
  static constexpr PurchaseDisplayFlags TimeWarp() { return {true, false, true, false}; }
  static constexpr PurchaseDisplayFlags TimeBox() { return {}; }
  static constexpr PurchaseDisplayFlags Silent() { return {true, false, true, false}; }
  int ToBits() const { return (silentChestAnim ? 1 : 0) | (forceChest ? 2 : 0) | (currencySilent ? 4 : 0) | (falseGrant ? 8 : 0); }
  static PurchaseDisplayFlags FromBits(int bits) {
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
  }
};

// One queued currency spray (the name is the game's own).
struct CurrencyQueuee {
  std::string Code;
  int32_t SprayAmount = 0;    // icons the caller asked for
  double CurrencyAmount = 0;  // deposited when the spray is taken from the queue
  std::pair<float, float> Pos{0, 0};
  std::string Source;
};

// A reward the reveal window shows beside cards and currencies.
struct DisplayItem {
  std::string Id;
  int32_t Count = 0;
};

class Gacha : public Orrindale::Singleton<Gacha>, public GachaOpening {
 public:
  static constexpr std::string_view StaticTypeName = "Gacha";
  std::string_view TypeName() const override { return StaticTypeName; }

  using ItemList = std::vector<std::pair<std::string, int32_t>>;
  using CurrencyList = std::vector<std::pair<std::string, double>>;
  struct GrantResult {
    std::map<std::string, int32_t> Currencies;
    std::map<std::string, int32_t> Items;
  };

  using CratePtr = std::shared_ptr<AssetDefinitions::CrateDefinition>;

  bool AnimationInProgress = false;
  std::map<std::string, CratePtr> CrateDefinitions;  // crate looks by crate id
  std::deque<CurrencyQueuee> CurrencySprayQueue;
  Orrindale::Event<ItemList, std::vector<std::string>> ItemsObtained;

  // Reads every crate look of the "common" content package.
  void Initialize();
  // The crate look of `id`, else "CommonCrate"'s; nullptr when neither exists.
  CratePtr GetCrateDefinition(const std::optional<std::string>& id) const;
  void StartRewardAnimation(const Backend::CatalogItem* bundle);
  // A crate started for a grant that never came closes.
  void CancelRewardAnimation();
  // The crate of catalog item `bundleId` ("CommonCrate" when it is unknown).
  void StartRewardAnimation(const std::string& bundleId);
  void QueueCurrencySpray(const std::string& currency, int32_t sprayAmount, double currencyAmount,
                          const std::string& source, std::pair<float, float> pos = {0, 0});
  // Every frame: shows at most one queued spray when nothing covers the screen.
  void UpdateGacha();
  // Deposits every queued amount at once (a world is about to change, the game pauses or quits).
  void DepositQueuedSprays();
  // The amount of `code` still waiting in the queue: a save counts it as the
  // player's, so quitting before the spray shows loses nothing.
  double QueuedAmount(const std::string& code) const;

  // The device's opening of a catalog item with the current prestige and the
  // given owned cards (by default every card the player owns in any world).
  static OpeningResult OpenForPlayer(const Backend::CatalogItem& catalogItem, uint32_t seed,
                                     const OwnedItems* owned = nullptr);
  // The prestige count the device opens bundles at: the run's count.
  static int32_t RunPrestige();
  // Opens and grants one catalog item; a non-bundle item is itself the reward.
  GrantResult LocalGrantBundleItemToPlayer(const Backend::CatalogItem& bundle, uint32_t seed, const std::string& source,
                                           PurchaseDisplayFlags flags);
  GrantResult GrantItems(const ItemList& items, const CurrencyList& currencies, const std::vector<DisplayItem>* other,
                         const std::string& source, PurchaseDisplayFlags flags, const Backend::CatalogItem* sourceItem);
  // Grants server-owned instances; bundles are opened here and confirmed one at a time.
  void LocalGrantItemInstancesToPlayer(std::vector<Backend::ItemInstance>& instances, CurrencyList currencies,
                                       const std::string& source, PurchaseDisplayFlags flags, bool sendServerProcesses,
                                       std::function<void()> onServerResponsesDone,
                                       const std::vector<DisplayItem>* others = nullptr);

  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  // Developers' timing (no caller in the game): a frame later, opens the
  // largest shop crate with a fixed seed and logs "Execution Time: {0}" in
  // seconds. It only draws: a grant the server did not make would vanish at
  // the next inventory fetch.
  static constexpr const char* TimingCrateId = "ShopLegendary";
  static constexpr uint32_t TimingSeed = 1576521654;
  Engine::Routine localGrantTest();

  // A card slot's draw statistics, kept for balancing tools; nothing in the game fills it.
  struct SlotData {
    int32_t Slots = 0;
    int32_t Count = 0;
    double DropWeight = 0;
    std::map<std::string, int32_t> Cards;
    std::map<std::string, double> Drops;
    std::vector<std::string> DropOrder;
  };

 private:
  struct Pending {
    Backend::ItemInstance Instance;
    OpeningResult Drawn;
  };
  Engine::Routine ProcessItemsRoutine(std::vector<Pending> pending, std::function<void()> onDone);
  // Logs a missing catalog item once per id; nullptr then.
  const Backend::CatalogItem* CatalogItemOrLog(const std::string& itemId);
  void Deposit(const std::string& code, double amount, const std::string& source);

  std::set<std::string> missingLogged_;
};

}  // namespace Scripts
