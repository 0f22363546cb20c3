/*
 * Walks the bundles named by missions, prestige rows, the catalog and a running event, and records
 * a text line for whatever they need but lack. Run picks the bundle ids and prestiges to try,
 * while Checker holds the main world's bundle and rate tables and does the lookups. One Checker
 * serves the whole run, so its sets filter out repeated pairs and repeated lines across all the
 * passes. HasRates has to be tested before the first Check, and Take hands over the lines at the
 * end.
 */
#include "core/drop_check.h"

#include <set>
#include <utility>

#include <fmt/format.h>

namespace Scripts::DropCheck {

namespace {

using Bundle = Configs::BundleCustomData;
using Rates = std::map<std::string, std::vector<Configs::WeightedDrop>>;

// The length test comes first so that the subtraction cannot wrap: for "SOFT" and "Cards", 4 - 5
// is never computed.
bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class Checker {
 public:
  // Both table pointers borrow from the input and stay null when the main world has no entry, so
  // the input must outlive the checker.
  explicit Checker(const Input& input) : in_(input) {
    const auto& tables = *in_.Tables;
    auto bundles = tables.ConfigBundleData.find(in_.MainWorldId);
    if (bundles != tables.ConfigBundleData.end()) bundles_ = &bundles->second;
    auto rates = tables.PrestigeDropRates.find(in_.MainWorldId);
    if (rates != tables.PrestigeDropRates.end()) rates_ = &rates->second;
  }

  bool HasRates() const { return rates_ != nullptr; }

  // One bundle at one prestige; a pair already checked is skipped.
  void Check(const std::string& bundleId, int32_t prestige) {
    if (bundleId.empty() || !checked_.emplace(bundleId, prestige).second) return;
    const Rates* rates = nullptr;
    auto atPrestige = rates_->find(Configs::PrestigeDropKey(prestige));
    // A missing prestige leaves rates null but does not stop the check: currencies and hardcoded
    // items can still be tested without rates.
    if (atPrestige == rates_->end())
      Add(fmt::format("No prestige {:03d} found for world {}", prestige, in_.ConfigWorldId));
    else
      rates = &atPrestige->second;
    const Bundle* bundle = nullptr;
    if (bundles_) {
      auto it = bundles_->find(bundleId);
      if (it != bundles_->end()) bundle = &it->second;
    }
    if (!bundle) {
      Add(bundleId + " does not have bundle data");
      return;
    }
    for (const auto& chance : bundle->ChanceDrops)
      for (const auto& root : chance.Drops) {
        for (const auto& list : root.Drops.Currencies)
          for (const auto& currency : list) Currency(currency.Drop, bundleId);
        for (const auto& list : root.Drops.Cards)
          for (const auto& cards : list)
            for (const auto& category : cards.Drops) Category(category.Category, rates, prestige, bundleId);
      }
    for (const auto& item : bundle->HardcodedDrops) Item(item.Drop, bundleId);
    // The reward list names what the crate shows: card kinds or currencies.
    for (const auto& reward : bundle->Rewards)
      if (!EndsWith(reward.Drop, "Cards")) Currency(reward.Drop, bundleId);
  }

  void FreeCrate(const std::string& id) {
    if (id.empty() || !freeCrates_.insert(id).second) return;
    auto it = in_.CatalogItems->find(id);
    if (it == in_.CatalogItems->end()) {
      Add("Free crate " + id + " isn't in catalog!");
      return;
    }
    auto price = it->second.VirtualCurrencyPrices.find("FC");
    if (price == it->second.VirtualCurrencyPrices.end())
      Add("Free crate " + id + " isn't configured properly");
    else if (price->second != 1)
      Add("Free crate " + id + " price isn't configured properly");
  }

  void Add(std::string line) {
    // The set drops a line already said, such as one unknown card reached by the same bundle at
    // several prestiges. The vector keeps the order of finding, which the sorted set would lose.
    if (seen_.insert(line).second) lines_.push_back(std::move(line));
  }

  std::vector<std::string> Take() { return std::move(lines_); }

 private:
  void Currency(const std::string& code, const std::string& bundleId) {
    // An empty code and "SOFT" pass without a definition. With no CurrencyDefined callback, any
    // other code is reported.
    if (code.empty() || code == "SOFT") return;
    if (!in_.CurrencyDefined || !in_.CurrencyDefined(code))
      Add("Currency " + code + " is not defined in game definitions but is required by " + bundleId);
  }
  void Item(const std::string& id, const std::string& bundleId) {
    if (!in_.CatalogItems->count(id)) Add("Item " + id + " could not be found but is required by " + bundleId);
  }
  void Category(const std::string& category, const Rates* rates, int32_t prestige, const std::string& bundleId) {
    if (!rates) return;  // the missing prestige is said once above
    auto it = rates->find(category);
    if (it == rates->end()) {
      Add(fmt::format("Prestige drop rates on prestige {0} do not have key {1} but {2} requires it.", prestige,
                      category, bundleId));
      return;
    }
    // Weights play no part: a card with a tiny chance must be in the catalog too.
    for (const auto& card : it->second) Item(card.Drop, bundleId);
  }

  const Input& in_;
  const std::map<std::string, Bundle>* bundles_ = nullptr;
  const std::map<std::string, Rates>* rates_ = nullptr;
  std::set<std::pair<std::string, int32_t>> checked_;
  std::set<std::string> freeCrates_;
  std::set<std::string> seen_;
  std::vector<std::string> lines_;
};

}  // namespace

std::vector<std::string> Run(const Input& input) {
  if (!input.Tables || !input.CatalogItems) return {"No configuration or catalog to check"};
  Checker check(input);
  // Check dereferences the rate table without a test, so a world without rates has to stop here.
  if (!check.HasRates()) return {"No prestige drop rates defined for this world"};
  const Configs::ConfigTables& tables = *input.Tables;

  for (const auto& mission : tables.Missions)
    if (mission.World == input.ConfigWorldId) check.Check(mission.RewardId, mission.Prestige);
  for (const auto& row : tables.WorldPrestige)
    if (row.WorldId == input.ConfigWorldId) check.Check(row.PrestigeReward, row.Prestige);
  for (const auto& [id, item] : *input.CatalogItems) {
    if (id.find("Shop") == std::string::npos) continue;
    if (id.find("Event") != std::string::npos && !input.InEvent) continue;
    if (id.find("TutorialOverride") != std::string::npos && !input.ProcessAllItems) continue;
    // The upper bound is exclusive: with NumPrestigesToTest at 10, a shop item is tried at
    // prestiges 2 to 9.
    for (int32_t p = 2; p < input.NumPrestigesToTest; ++p) check.Check(id, p);
  }
  if (input.InEvent)
    for (const std::string& reward : input.EventRewards) check.Check(reward, input.EventPrestige);
  // This pass starts at prestige 0, so for a shop bundle already tried above it adds at most 0 and
  // 1; Check skips the repeated pairs.
  if (input.ProcessAllItems)
    for (const auto& [id, item] : *input.CatalogItems)
      if (item.ItemClass == "Bundle")
        for (int32_t p = 0; p < input.NumPrestigesToTest; ++p) check.Check(id, p);
  for (const auto& row : tables.WorldPrestige)
    if (row.WorldId == input.ConfigWorldId) check.FreeCrate(row.FreeCrateBundleId);
  return check.Take();
}

}  // namespace Scripts::DropCheck
