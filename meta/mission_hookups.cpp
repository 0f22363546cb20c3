#include "meta/mission_hookups.h"

#include "core/economy.h"
#include "core/inventory.h"
#include "engine/core/handle.h"
#include "meta/missions.h"

namespace Scripts {

std::function<void(MissionWorldState&)>& MissionHookups::FillWorldState() {
  static std::function<void(MissionWorldState&)> fill;
  return fill;
}

std::function<double(double, bool)>& MissionHookups::SimulateTimeAway() {
  static std::function<double(double, bool)> simulate;
  return simulate;
}

std::function<std::optional<std::pair<Engine::SpritePtr, std::string>>(const std::string&)>&
MissionHookups::ItemObjective() {
  static std::function<std::optional<std::pair<Engine::SpritePtr, std::string>>(const std::string&)> lookup;
  return lookup;
}

std::vector<std::function<std::function<void()>(Missions&)>>& MissionHookups::ExtraEventSources() {
  static std::vector<std::function<std::function<void()>(Missions&)>> sources;
  return sources;
}

std::vector<std::function<void()>> MissionHookups::Subscribe(Missions& missions) {
  std::vector<std::function<void()>> remove;
  Engine::Handle<Missions> self(&missions);
  if (Economy* economy = Economy::Instance()) {
    auto token = economy->AddListener([self](const std::string& currency, double change) {
      if (Missions* m = self.Get()) m->CurrencyChanged(currency, change);
    });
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
  for (const auto& source : ExtraEventSources())
    if (source)
      if (auto undo = source(missions)) remove.push_back(std::move(undo));
  return remove;
}

void MissionHookups::Refresh(Missions& missions) {
  missions.worldState_.Clear();
  if (FillWorldState()) FillWorldState()(missions.worldState_);
}

}  // namespace Scripts
