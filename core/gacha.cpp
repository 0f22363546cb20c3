/*
 * Grants run in two halves: something decides the rewards, either a local draw through
 * OpenForPlayer or a list from the caller, and GrantItems records, shows and announces them. Cards
 * enter the inventory immediately, while currency normally waits in CurrencySprayQueue until
 * UpdateGacha pays it into the ledger, one entry per call. Code that pauses, saves or shuts down
 * therefore has to account for that queue. Server-owned bundles are drawn here first and then
 * confirmed in sequence with the same seed.
 */
#include "core/gacha.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "backend/call_layer/backend_wrappers.h"
#include "backend/config/config.h"
#include "backend/game_settings.h"
#include "backend/items/purchase_date.h"
#include "backend/backend_client.h"
#include "core/catalog.h"
#include "core/economy.h"
#include "core/game_definitions.h"
#include "core/inventory.h"
#include "core/prestige.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "toolkit/action_extensions.h"
#include "toolkit/backend_extensions.h"

namespace Scripts {
namespace {

// Lowers only the SOFT floor in GrantItems: a MinGachaSoftCurrency of 1000 gives 750.
constexpr double kGlobalCurrencyModifier = 0.75;

// Casting an out-of-range or NaN double to int32_t is undefined, and std::clamp lets NaN through,
// hence the separate test. 3e9 becomes 2147483647 and -2.9 becomes -2.
int32_t SaturatedInt(double amount) {
  if (std::isnan(amount)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(amount), static_cast<double>(std::numeric_limits<int32_t>::min()),
                                         static_cast<double>(std::numeric_limits<int32_t>::max())));
}

bool IsBackendBundle(const Backend::CatalogItem& item) {
  if (item.ItemClass == Backend::ItemClasses::BackendBundle) return true;
  if (!item.Bundle) return false;
  const Orrindale::BackendExtensions::BundleContentsView view{item.Bundle->BundledItems.size(),
                                                             item.Bundle->BundledResultTables.size(),
                                                             item.Bundle->BundledVirtualCurrencies.size()};
  return !Orrindale::BackendExtensions::IsEmpty(&view);
}

// Sums into an existing entry, so a list built this way has one entry per id: A 2, then A 3, gives
// A 5.
void AddTo(Gacha::CurrencyList& list, const std::string& id, double amount) {
  for (auto& [key, value] : list)
    if (key == id) {
      value += amount;
      return;
    }
  list.emplace_back(id, amount);
}

void AddTo(Gacha::ItemList& list, const std::string& id, int32_t count) {
  for (auto& [key, value] : list)
    if (key == id) {
      // Adding in double avoids int32_t overflow: 2147483647 plus 1 stays 2147483647.
      value = SaturatedInt(static_cast<double>(value) + count);
      return;
    }
  list.emplace_back(id, count);
}

}  // namespace

void Gacha::Initialize() {
  // Emptied before the early return, so a repeated call without a content package keeps no looks
  // from the previous one.
  CrateDefinitions.clear();
  const auto* definitions = UI::GameDefinitions::Instance();
  if (!definitions || !definitions->CommonAssetBundle) {
    Engine::Log::Warning("No common content package: crates keep no looks");
    return;
  }
  for (auto& [name, crate] : definitions->CommonAssetBundle->LoadAllAssets<AssetDefinitions::CrateDefinition>())
    CrateDefinitions[name] = crate;  // a later duplicate replaces an earlier one
}

Gacha::CratePtr Gacha::GetCrateDefinition(const std::optional<std::string>& id) const {
  if (id) {
    auto it = CrateDefinitions.find(*id);
    if (it != CrateDefinitions.end()) return it->second;
  }
  auto common = CrateDefinitions.find("CommonCrate");
  if (common != CrateDefinitions.end()) return common->second;
  Engine::Log::Assert("Key not found in dictionary: CommonCrate");
  return nullptr;
}

// The result points into the catalog's own map, so do not keep it across anything that clears or
// rebuilds that map.
const Backend::CatalogItem* Gacha::CatalogItemOrLog(const std::string& itemId) {
  const Catalog* catalog = Catalog::Instance();
  // Without a catalog this iterator is a placeholder; the next line tests the catalog first and
  // does not compare it.
  auto it = catalog ? catalog->CatalogItems.find(itemId) : std::map<std::string, Backend::CatalogItem>::const_iterator();
  if (catalog && it != catalog->CatalogItems.end()) return &it->second;
  // insert reports true only when the id is new, which is what limits the error to one line per
  // id.
  if (missingLogged_.insert(itemId).second)
    Engine::Log::Error("No catalog item " + itemId + ": its reward is not granted");
  return nullptr;
}

void Gacha::StartRewardAnimation(const Backend::CatalogItem* bundle) {
  // Raised before ShowCrate so that a hide handler run during that call still clears it; set
  // afterwards, the flag could stay true with no crate showing.
  AnimationInProgress = true;
  const std::string crate = bundle && bundle->ItemImageUrl && !bundle->ItemImageUrl->empty()
                                ? Orrindale::BackendExtensions::CrateId(*bundle->ItemImageUrl)
                                : std::string("CommonCrate");
  // The hide handler goes with each showing, so it survives world changes
  // (every world has its own reveal window).
  RewardPresentation::Current().ShowCrate(crate, [handle = Engine::Handle<Gacha>(this)] {
    if (Gacha* self = handle.Get()) self->AnimationInProgress = false;
  });
}

void Gacha::StartRewardAnimation(const std::string& bundleId) {
  const Catalog* catalog = Catalog::Instance();
  auto it = catalog ? catalog->CatalogItems.find(bundleId) : decltype(catalog->CatalogItems.cend()){};
  StartRewardAnimation(catalog && it != catalog->CatalogItems.end() ? &it->second : nullptr);
}

void Gacha::CancelRewardAnimation() {
  RewardPresentation::Current().CancelCrate();
  // Cleared directly, so the flag does not depend on the hide handler being run by a cancel.
  AnimationInProgress = false;
}

void Gacha::QueueCurrencySpray(const std::string& currency, int32_t sprayAmount, double currencyAmount,
                               const std::string& source, std::pair<float, float> pos) {
  // A position of 0, 0 means none was given and becomes the screen centre: 960, 540 on a 1920 by
  // 1080 screen.
  if (pos.first == 0 && pos.second == 0) {
    const auto [w, h] = RewardPresentation::Current().ScreenSize();
    pos = {w * 0.5f, h * 0.5f};
  }
  CurrencySprayQueue.push_back(CurrencyQueuee{currency, sprayAmount, currencyAmount, pos, source});
}

void Gacha::Deposit(const std::string& code, double amount, const std::string& source) {
  // Zero and negative amounts are dropped without a log line, and QueuedAmount leaves out the same
  // entries.
  if (amount <= 0) return;
  if (Economy* economy = Economy::Instance())
    economy->Deposit(code, amount, source);
  else
    Engine::Log::Error(fmt::format("No economy: {} {} from {} not deposited", amount, code, source));
}

void Gacha::UpdateGacha() {
  if (CurrencySprayQueue.empty()) return;
  RewardPresentation& presentation = RewardPresentation::Current();
  // A covered screen only delays payment: the entry stays in front and is tried again on the next
  // call.
  if (presentation.AnyWindowOpen() || presentation.ShowingAd()) return;
  // Removed before the deposit, so a QueuedAmount call made while Deposit runs does not count this
  // money both as queued and as paid.
  CurrencyQueuee q = std::move(CurrencySprayQueue.front());
  CurrencySprayQueue.pop_front();
  // The amount reaches the ledger here, whatever the spray shows.
  Deposit(q.Code, q.CurrencyAmount, q.Source);
  const auto* definitions = UI::GameDefinitions::Instance();
  if (!definitions || !definitions->GetCurrencyDefinition(q.Code)) {
    Engine::Log::Warning("No currency definition for " + q.Code + ": deposited without a spray");
    return;
  }
  presentation.Spray(q);
}

void Gacha::DepositQueuedSprays() {
  while (!CurrencySprayQueue.empty()) {
    CurrencyQueuee q = std::move(CurrencySprayQueue.front());
    CurrencySprayQueue.pop_front();
    Deposit(q.Code, q.CurrencyAmount, q.Source);
  }
}

double Gacha::QueuedAmount(const std::string& code) const {
  double total = 0;
  // Waiting entries of 100 and 50 for one code give 150; an entry of -20 changes nothing.
  for (const auto& q : CurrencySprayQueue)
    if (q.Code == code && q.CurrencyAmount > 0) total += q.CurrencyAmount;
  return total;
}

void Gacha::OnApplicationPause(bool paused) {
  if (paused) DepositQueuedSprays();
}

void Gacha::OnDestroy() {
  // The last save already counted what was queued (SaveGame's BeforeSave); the
  // ledger, when it is still there, gets it too.
  if (Economy::Instance()) DepositQueuedSprays();
  // Entries can remain here only when no economy existed to take them; draining them anyway would
  // log them as not deposited.
  CurrencySprayQueue.clear();
  Orrindale::Singleton<Gacha>::OnDestroy();
}

GachaOpening::OpeningResult Gacha::OpenForPlayer(const Backend::CatalogItem& catalogItem, uint32_t seed,
                                                 const OwnedItems* owned) {
  const Configs::Config* config = Configs::Config::Instance();
  if (!config) return {};
  OwnedItems current;
  // A caller opening several bundles passes its own set, since cards it has just drawn are not in
  // the inventory yet. Otherwise owned points at the local current, which outlives the call below.
  if (!owned) {
    if (const Inventory* inventory = Inventory::Instance()) current = inventory->getAllItems();
    owned = &current;
  }
  // The qualifier is needed because Gacha's own member of this name hides the inherited one. The
  // main world's id is used whichever world is active.
  return GachaOpening::LocalGrantBundleItemToPlayer(*config, GameSettings::SettingsOrDefaults().MainWorldId,
                                                    catalogItem.ItemId, RunPrestige(), *owned, seed);
}

int32_t Gacha::RunPrestige() {
  // During a prestige this is still the count being left (without the
  // prestige service: the active world's saved count).
  const Worlds* worlds = Worlds::Instance();
  if (const Prestige* prestige = Prestige::Instance()) return prestige->CurrentPrestige;
  return worlds && worlds->ActiveWorldConfig ? Prestige::SavedPrestigeCount(worlds->ActiveWorldConfig->Id) : 0;
}

Gacha::GrantResult Gacha::LocalGrantBundleItemToPlayer(const Backend::CatalogItem& bundle, uint32_t seed,
                                                       const std::string& source, PurchaseDisplayFlags flags) {
  // This branch returns without reaching GrantItems, so a plain item gets no reveal, spray or
  // ItemsObtained event, just one piece in the inventory.
  if (bundle.ItemClass != Backend::ItemClasses::Bundle) {
    if (Inventory* inventory = Inventory::Instance()) inventory->AddLocalItems(ItemList{{bundle.ItemId, 1}}, true);
    return {{}, {{bundle.ItemId, 1}}};
  }
  const OpeningResult drawn = OpenForPlayer(bundle, seed);
  ItemList items(drawn.Items.begin(), drawn.Items.end());
  CurrencyList currencies;
  for (const auto& [id, amount] : drawn.Currencies) currencies.emplace_back(id, amount);
  return GrantItems(items, currencies, nullptr, source, flags, &bundle);
}

Gacha::GrantResult Gacha::GrantItems(const ItemList& requested, const CurrencyList& requestedCurrencies,
                                     const std::vector<DisplayItem>* other, const std::string& source,
                                     PurchaseDisplayFlags flags, const Backend::CatalogItem* sourceItem) {
  // An id without a catalog item grants nothing (logged once).
  ItemList items;
  for (const auto& [id, count] : requested)
    if (CatalogItemOrLog(id)) items.emplace_back(id, count);
  CurrencyList currencies = requestedCurrencies;

  Inventory* inventory = Inventory::Instance();
  std::vector<std::string> newIds;
  if (!flags.falseGrant && inventory) newIds = inventory->AddLocalItems(items, true);

  ItemList granted;
  for (const auto& [id, count] : items) {
    // Used without a null test because the filter at the top kept only ids this same lookup had
    // found.
    const Backend::CatalogItem* item = CatalogItemOrLog(id);
    if (IsBackendBundle(*item)) {
      Engine::Log::Error("Item " + id + " is a bundle the backend expands; such bundles are not supported");
      continue;
    }
    granted.emplace_back(item->ItemId, count);
    if (inventory) Orrindale::ActionExtensions::SafeFire(inventory->ItemAddedToInventory, item->ItemId, count);
  }

  // "SOFT" is seconds of production, added to the world's soft currency (never replacing it).
  if (auto soft = std::find_if(currencies.begin(), currencies.end(), [](const auto& c) { return c.first == "SOFT"; });
      soft != currencies.end()) {
    // Read before the erase, which invalidates soft. The entry is removed even when no world is
    // loaded; otherwise its seconds would be paid out as a currency amount.
    const double seconds = soft->second;
    currencies.erase(soft);
    const double floor = GameSettings::SettingsOrDefaults().MinGachaSoftCurrency * kGlobalCurrencyModifier;
    // With a floor of 750, seconds worth 500 pay 750 and seconds worth 2000 pay 2000.
    const double amount = std::max(floor, RewardPresentation::Current().SoftForSecondsOfProduction(seconds));
    const Worlds* worlds = Worlds::Instance();
    if (worlds && worlds->ActiveWorldConfig)
      AddTo(currencies, Economy::ActiveWorldCurrency(), amount);
    else
      Engine::Log::Error("No world is loaded: the SOFT reward is not granted");
  }

  std::vector<std::string> grantedText, currencyText;
  for (const auto& [id, count] : granted) grantedText.push_back(fmt::format("{0} {1}", id, count));
  for (const auto& [id, amount] : currencies) currencyText.push_back(fmt::format("{0} {1}", id, amount));
  Engine::Log::Info("Gacha system processed items! " + fmt::format("{}", fmt::join(grantedText, ", ")) + ", " +
                    fmt::format("{}", fmt::join(currencyText, ", ")));

  if (!flags.silentChestAnim) {
    RewardPresentation& presentation = RewardPresentation::Current();
    // Counts entries, not quantities: a single card id with a count of 20 makes a total of 1.
    const size_t total = granted.size() + currencies.size() + (other ? other->size() : 0);
    RevealedRewards rewards{granted, currencies, newIds, {}, false};
    // A lone reward skips the crate unless it is forced or a reveal is already open. An open
    // reveal gets no second crate, and a null sourceItem starts none.
    if (flags.forceChest || total != 1 || presentation.CrateRevealOpen()) {
      if (sourceItem && !presentation.CrateRevealOpen()) StartRewardAnimation(sourceItem);
    } else {
      rewards.Single = true;
    }
    presentation.DisplayRewards(rewards);
  }

  // Sprays queued here are held by UpdateGacha while a window is open, so that money is paid after
  // the reveal; currencySilent pays at once.
  if (!flags.falseGrant) {
    for (const auto& [id, amount] : currencies) {
      if (flags.currencySilent)
        Deposit(id, amount, source);
      else
        QueueCurrencySpray(id, 15, amount, source, {0, 0});
    }
  }
  Orrindale::ActionExtensions::SafeFire(ItemsObtained, granted, newIds);

  GrantResult result;
  // Reports the amounts after the SOFT exchange, cut to whole numbers. The deposit uses the full
  // double, so 750.9 is paid and 750 reported.
  for (const auto& [id, amount] : currencies) result.Currencies[id] = SaturatedInt(amount);
  for (const auto& [id, count] : requested) result.Items[id] = count;
  return result;
}

// Time warps go into the inventory as they are, bundles are opened, and other instances count as
// plain items. Everything except the time warps is merged into one GrantItems call, so a batch
// gets a single reveal.
void Gacha::LocalGrantItemInstancesToPlayer(std::vector<Backend::ItemInstance>& instances, CurrencyList currencies,
                                            const std::string& source, PurchaseDisplayFlags flags,
                                            bool sendServerProcesses, std::function<void()> onServerResponsesDone,
                                            const std::vector<DisplayItem>* others) {
  Inventory* inventory = Inventory::Instance();
  ItemList items;
  std::vector<Pending> pending;
  std::vector<Backend::ItemInstance> kept;
  const std::string backendId = Backend::BackendClient::CurrentSession().PlayerId;
  // The server opens these one at a time, each after the last one's cards are
  // granted: so does the device, with the cards drawn so far counted as owned.
  OwnedItems owned = inventory ? inventory->getAllItems() : OwnedItems{};
  const Configs::Config* config = Configs::Config::Instance();
  for (auto& instance : instances) {
    if (instance.ItemClass == Backend::ItemClasses::Timewarp) {
      if (inventory) inventory->PlayerInventory.push_back(instance);
      continue;
    }
    if (instance.ItemClass == Backend::ItemClasses::Bundle) {
      // A bundle without a catalog item is not opened and never sent: it stays on the server.
      const Backend::CatalogItem* item = CatalogItemOrLog(instance.ItemId);
      if (!item) continue;
      // Derived from the instance and the player id, so ProcessItemsRoutine can compute it again
      // and send the seed this draw used.
      const uint32_t seed = Orrindale::BackendExtensions::GetStableHashcode(instance, backendId);
      OpeningResult drawn = OpenForPlayer(*item, seed, &owned);
      for (const auto& [id, count] : drawn.Items) {
        AddTo(items, id, count);
        // Only managers, businesses and gear extend the set. If the first bundle draws manager M,
        // the second is opened with M already owned; other ids leave it unchanged.
        if (config && (config->Managers.count(id) || config->Businesses.count(id) || config->Gear.count(id)))
          owned.insert(id);
      }
      for (const auto& [id, amount] : drawn.Currencies) AddTo(currencies, id, amount);
      pending.push_back(Pending{instance, std::move(drawn)});
      continue;
    }
    // An unset RemainingUses means one piece: instances of one id with 3 uses and with none set
    // add up to 4.
    AddTo(items, instance.ItemId, instance.RemainingUses.value_or(1));
    kept.push_back(instance);
  }
  instances = std::move(kept);  // the caller's list loses the time warps and bundles, as it always has
  // Without bundles the callback runs right here, before the grant below. When sendServerProcesses
  // is false it is not called.
  if (sendServerProcesses) {
    if (!pending.empty())
      StartRoutine(ProcessItemsRoutine(std::move(pending), std::move(onServerResponsesDone)));
    else if (onServerResponsesDone)
      onServerResponsesDone();
  }
  GrantItems(items, currencies, others, source, flags, nullptr);
}

// Taking pending by value lets the suspended routine own the list after its caller has returned.
Engine::Routine Gacha::ProcessItemsRoutine(std::vector<Pending> pending, std::function<void()> onDone) {
  for (Pending& p : pending) {
    // Fetched again for each bundle because the service may disappear during a wait. Leaving early
    // skips onDone, so onDone means that each bundle in the list got its response.
    Backend::BackendWrappers* wrappers = Backend::BackendWrappers::Instance();
    if (!wrappers) {
      Engine::Log::Error("Cannot confirm bundle " + p.Instance.ItemInstanceId + ": no server-call layer");
      co_return;
    }
    Backend::ServerScriptRequest<Backend::AzureProcessItemsRequest> request;
    request.FunctionName = "ProcessItems";
    request.FunctionParameter.ItemInstanceIds = {p.Instance.ItemInstanceId};
    request.FunctionParameter.Seed =
        Orrindale::BackendExtensions::GetStableHashcode(p.Instance, Backend::BackendClient::CurrentSession().PlayerId);
    // Shared with the response handler, which may run after the routine and its frame are gone.
    auto done = std::make_shared<bool>(false);
    wrappers->ExecuteAzureGrantItemsFunction(
        std::move(request), [done](const Backend::GrantItemsResponse&) { *done = true; }, p.Drawn.Items.ToMap(),
        p.Drawn.Currencies.ToMap(), true);
    co_await Engine::Wait::Until([flag = done.get()] { return *flag; });  // a plain pointer (routine.h)
  }
  if (onDone) onDone();
}

Engine::Routine Gacha::localGrantTest() {
  co_await Engine::Wait::NextFrame();
  const Backend::CatalogItem* crate = CatalogItemOrLog(TimingCrateId);
  if (!crate) co_return;
  // Timing starts after the catalog lookup, but it includes collecting the owned cards, because
  // OpenForPlayer receives no set here. A steady clock ignores wall-clock changes.
  const auto start = std::chrono::steady_clock::now();
  const OpeningResult drawn = OpenForPlayer(*crate, TimingSeed);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  Engine::Log::Info(fmt::format("Execution Time: {0}", took.count()));
  Engine::Log::Debug(fmt::format("{} drew {} card kind(s) and {} currency kind(s)", TimingCrateId, drawn.Items.size(),
                                 drawn.Currencies.size()));
}

}  // namespace Scripts
