#pragma once
// The new-goal window: one goal's objective, with a close and an OK button
// that both just close it. The tutorial opens it for a step's goal; the
// developers' F4 key opens it for the listed goal "0".
#include <string_view>

#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"
#include "toolkit/ui/orr_button.h"
#include "toolkit/ui/ui_ref.h"

namespace Scripts {

class MissionInstance;

class NewGoal : public UI::Window {
  VH_COMPONENT(NewGoal, UI::Window)

 public:
  Engine::Handle<Orrindale::OrrButton> Close;
  Engine::Handle<Orrindale::OrrButton> YesButton;
  Engine::Handle<Engine::Image> MissionTypeIcon;
  Engine::Handle<Engine::TextLabel> MissionInfo;
  VH_UI_REFS(NewGoal, UI_REF(Close); UI_REF(YesButton); UI_REF(MissionTypeIcon); UI_REF(MissionInfo))

  void Initialize() override;
  void SetMission(const MissionInstance& mission);

  // Fills the world's window with the goal and opens it. False when the
  // world has no window layer or no new-goal window.
  static bool ShowFor(const MissionInstance& mission);
  // The same for the active or waiting goal with this id; false when the
  // world lists none.
  static bool ShowForListedMission(std::string_view missionId);

  // Built in code under a window layer, with the children the refs bind by.
  static NewGoal* Build(Engine::SceneObject* windowLayer);
};

}  // namespace Scripts
