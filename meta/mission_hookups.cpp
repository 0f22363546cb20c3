/*
 * Feeds the missions from the loaded world in two ways. Subscribe hangs listeners on the economy,
 * inventory, generators and managers, which pass events to the Missions object as they happen, and
 * hands back the actions that undo them. Refresh copies generator levels and owned item ranks into
 * the missions' world state, from which other kinds of progress are worked out. Calls holds one
 * shared set of replaceable sources that both consult.
 */
#include "meta/mission_hookups.h"

#include "core/economy.h"
#include "core/generators.h"
#include "core/idle_earnings.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "engine/core/handle.h"
#include "meta/missions.h"

namespace Scripts {

// FillWorldState is left empty here, which makes Refresh read the world itself.
MissionHookupsCalls::MissionHookupsCalls() {
  SimulateTimeAway = [](double seconds, bool forceAutomated) {
    return IdleEarnings::SimulateTimeAway(seconds, false, false, forceAutomated);
  };
  // The world's vidlings, game cards and gear, with their icons.
  ItemObjective = [](const std::string& itemId) -> std::optional<std::pair<Engine::SpritePtr, std::string>> {
    const Managers* managers = Managers::Instance();
    const Configs::ItemDefinition* definition = managers ? managers->GetItemDefinition(itemId) : nullptr;
    if (!definition) return std::nullopt;
    const ItemIcons* icons = managers->GetIcons(itemId);
    // A known item without icons still gives its name, paired with a null sprite.
    return std::pair{icons ? icons->Icon : nullptr, definition->DisplayName};
  };
}

MissionHookupsCalls& MissionHookups::Calls() {
  static MissionHookupsCalls calls;
  return calls;
}

// Listeners hold a handle, not a pointer, so an event that arrives after the missions are gone
// does nothing. The caller has to keep the returned actions and run them, as nothing else here
// unsubscribes.
std::vector<std::function<void()>> MissionHookups::Subscribe(Missions& missions) {
  std::vector<std::function<void()>> remove;
  Engine::Handle<Missions> self(&missions);
  if (Economy* economy = Economy::Instance()) {
    auto token = economy->AddListener([self](const std::string& currency, double change) {
      if (Missions* m = self.Get()) m->CurrencyChanged(currency, change);
    });
    // Looks the economy up again at removal time, since it may be gone by then.
    remove.push_back([token] {
      if (Economy* e = Economy::Instance()) e->RemoveListener(token);
    });
  }
  if (Inventory* inventory = Inventory::Instance()) {
    auto token = inventory->ItemAddedToInventory.Subscribe([self](std::string itemId, int count) {
      if (Missions* m = self.Get()) m->ItemAddedToInventory(itemId, count);
    });
    remove.push_back([token] {
      if (Inventory* i = Inventory::Instance()) i->ItemAddedToInventory.Unsubscribe(token);
    });
  }
  if (Generators* generators = Generators::Instance()) {
    // Generator payouts: the frame loop's and the offline earnings'.
    auto token = generators->GeneratorEarnedMoney.Subscribe([self](std::pair<GeneratorSlot*, double> paid) {
      Missions* m = self.Get();
      if (m && paid.first)
        m->ProgressMissions(Configs::MissionType::EarnViewsFromGenerator, paid.second, std::to_string(paid.first->Slot()));
    });
    // The undo is tied to this very object: a later Generators instance would not have issued the
    // token.
    Engine::Handle<Generators> owner(generators);
    remove.push_back([owner, token] {
      if (Generators* g = owner.Get()) g->GeneratorEarnedMoney.Unsubscribe(token);
    });
  }
  if (Managers* managers = Managers::Instance()) {
    // One report per rank-up, naming the item.
    Engine::Handle<Managers> owner(managers);
    using Configs::MissionType;
    // Pairs each event member with the mission kind it reports, so one loop can subscribe all
    // three.
    const std::pair<Orrindale::Event<ItemInstance&> Managers::*, MissionType> rankUps[] = {
        {&Managers::ManagerRankedUp, MissionType::RankUpManager},
        {&Managers::BusinessRankedUp, MissionType::RankUpBusiness},
        {&Managers::GearRankedUp, MissionType::RankUpGear}};
    for (const auto& [event, type] : rankUps) {
      auto token = (managers->*event).Subscribe([self, type](ItemInstance& item) {
        if (Missions* m = self.Get()) m->ProgressMissions(type, 1, item.ItemId);
      });
      remove.push_back([owner, event, token] {
        if (Managers* m = owner.Get()) (m->*event).Unsubscribe(token);
      });
    }
  }
  // An empty source is skipped, and a source that returns no undo leaves nothing to run later.
  for (const auto& source : Calls().ExtraEventSources)
    if (source)
      if (auto undo = source(missions)) remove.push_back(std::move(undo));
  return remove;
}

namespace {

// The loaded world as the generators and the inventory hold it. Runs every
// frame: the entries of the last frame are filled again in place, so their
// strings and lists keep their capacity.
void ReadWorld(MissionWorldState& state) {
  // Counts the entries filled this time. With five entries from the last frame and three
  // generators now, the first three are overwritten and the resize drops the other two.
  size_t generatorCount = 0;
  if (const Generators* generators = Generators::Instance()) {
    for (const GeneratorSlot& slot : generators->ActiveGenerators) {
      if (!slot.SaveData) continue;
      if (generatorCount == state.Generators.size()) state.Generators.emplace_back();
      MissionGeneratorState& g = state.Generators[generatorCount++];
      g.Slot = slot.Slot();
      g.Level = slot.SaveData->Level;
      g.Automated = slot.SaveData->Automated;
      g.Clicked = slot.SaveData->Clicked;
      g.MilestoneLevels.clear();
      for (const auto& [level, multiplier] : slot.PrestigeSlotDefinition.Milestone) g.MilestoneLevels.push_back(level);
      if (slot.Config) {
        g.DisplayName.assign(slot.Config->DisplayName);
        g.Icon = slot.Config->Icon;
      } else {
        // The entry may have belonged to another generator last frame, so the old name and icon
        // have to go.
        g.DisplayName.clear();
        g.Icon.reset();
      }
    }
  }
  state.Generators.resize(generatorCount);
  size_t businessCount = 0, managerCount = 0;
  auto keep = [](std::vector<std::pair<std::string, int>>& list, size_t& count, const std::string& id, int rank) {
    if (count == list.size()) list.emplace_back();
    auto& entry = list[count++];
    entry.first.assign(id);
    entry.second = rank;
  };
  if (const Inventory* inventory = Inventory::Instance()) {
    for (const auto& item : inventory->PlayerBusinessInventory) keep(state.OwnedBusinesses, businessCount, item.ItemId, item.Rank);
    for (const auto& item : inventory->PlayerManagerInventory) keep(state.OwnedManagers, managerCount, item.ItemId, item.Rank);
  }
  state.OwnedBusinesses.resize(businessCount);
  state.OwnedManagers.resize(managerCount);
}

}  // namespace

void MissionHookups::Refresh(Missions& missions) {
  if (Calls().FillWorldState) {
    // A custom source starts from an empty state. ReadWorld is not given one, because clearing
    // would throw away the entries it reuses.
    missions.worldState_.Clear();
    Calls().FillWorldState(missions.worldState_);
  } else {
    ReadWorld(missions.worldState_);
  }
}

}  // namespace Scripts
