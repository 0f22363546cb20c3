#include "meta/new_goal.h"

#include "meta/missions.h"

namespace Scripts {

void NewGoal::Initialize() {
  Window::Initialize();
  Orrindale::UiRef::Init(*this);
  Engine::Handle<NewGoal> self(this);
  for (auto* button : {&Close, &YesButton}) {
    if (!*button) continue;
    (*button)->OnClick.RemoveAllListeners();
    (*button)->OnClick.AddListener([self] {
      if (NewGoal* window = self.Get()) window->Hide();
    });
  }
}

void NewGoal::SetMission(const MissionInstance& mission) {
  auto [icon, text] = mission.GetObjective();
  if (MissionInfo) MissionInfo->SetText(text);
  if (MissionTypeIcon) MissionTypeIcon->SetSprite(std::move(icon));
}

}  // namespace Scripts
