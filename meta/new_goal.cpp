/*
 * Builds the window for a single goal, fills it and shows it. Build creates the objects,
 * Initialize makes both buttons hide the window, and ShowFor finds the window through the manager
 * and fills it before showing it, so it never opens with an earlier goal's text.
 * ShowForListedMission turns an id into a listed mission and hands it to ShowFor. The window keeps
 * no link to the mission: it shows the text and icon taken at the last SetMission.
 */
#include "meta/new_goal.h"

#include "engine/ui/sprite.h"
#include "meta/missions.h"
#include "screens/overlays/overlay_art.h"
#include "screens/ui/widget_factory.h"
#include "screens/window_manager.h"

namespace Scripts {

void NewGoal::Initialize() {
  Window::Initialize();
  Orrindale::UiRef::Init(*this);
  // The click listeners hold this handle and test it on each click, so one that outlives the
  // window does nothing.
  Engine::Handle<NewGoal> self(this);
  // A button that is not bound is skipped. Clearing the listeners first keeps a repeated
  // Initialize from stacking a second Hide on the same button.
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
  // A world without a description for the goal's kind still names the goal.
  if (text.empty()) text = mission.Config.DisplayName;
  if (MissionInfo) MissionInfo->SetText(text);
  if (MissionTypeIcon) {
    // No icon for the kind: no blank square in its place.
    MissionTypeIcon->GetSceneObject()->SetActive(icon != nullptr);
    // The icon is moved away last, because the null test above still needs it.
    MissionTypeIcon->SetSprite(std::move(icon));
  }
}

bool NewGoal::ShowFor(const MissionInstance& mission) {
  UI::WindowManager* manager = UI::WindowManager::Instance();
  NewGoal* window = manager ? manager->GetWindow<NewGoal>() : nullptr;
  if (!window) return false;
  window->SetMission(mission);
  manager->ShowWindow(window, true);
  return true;
}

// Active goals are searched before waiting ones and the first match decides. False can therefore
// also mean that the goal was found but ShowFor had no window for it.
bool NewGoal::ShowForListedMission(std::string_view missionId) {
  const Missions* missions = Missions::Instance();
  if (!missions) return false;
  for (const auto* list : {&missions->ActiveMissions, &missions->InactiveMissions})
    for (const MissionPtr& mission : *list)
      if (mission && mission->Config.Id == missionId) return ShowFor(*mission);
  return false;
}

NewGoal* NewGoal::Build(Engine::SceneObject* windowLayer) {
  using namespace UI::WidgetFactory;
  namespace Art = UI::OverlayArt;
  namespace Palette = UI::OverlayArt::Palette;
  using Engine::Color;
  Engine::SceneObject* root = Stretched(windowLayer, "NewGoal");
  root->AddComponent<Engine::CanvasGroup>();
  Engine::SceneObject* card = Child(root, "Window", {0.5f, 0.5f}, {0, 40}, {860, 760});
  AddImage(Stretched(card, "Panel"), Art::Skin("WindowPanel", Art::RoundedRect()), Color::White(), true);
  auto* window = root->AddComponent<NewGoal>();
  window->TweenInType = UI::WindowTweenIns::ScaleIn;
  window->TweenOutType = UI::WindowTweenOuts::ScaleOut;
  window->OpenSound = "window_open";
  window->CloseSound = "window_close";

  AddLabel(Child(card, "Title", {0.5f, 1}, {0, -90}, {700, 100}), "New Goal!", 66, Palette::Purple, true);
  Engine::SceneObject* art = Child(card, "Art", {0.5f, 1}, {0, -290}, {260, 260});
  AddImage(art, Art::Skin("TabPageBackground", Art::RoundedRect()), Color::White());
  // The image starts without a sprite; SetMission supplies it. At 190 in a 260 frame, the icon
  // keeps a margin of 35 on each side.
  window->MissionTypeIcon = AddImage(Child(art, "MissionTypeIcon", {0.5f, 0.5f}, {0, 0}, {190, 190}), nullptr, Color::White());
  window->MissionTypeIcon->PreserveAspect = true;
  window->MissionInfo =
      AddLabel(Child(card, "MissionInfo", {0.5f, 0}, {0, 290}, {760, 130}), "", 46, Palette::Ink, true);

  Engine::SceneObject* yes = Child(card, "YesButton", {0.5f, 0}, {0, 130}, {420, 140});
  window->YesButton = AddButton(yes, Art::Skin("GreenButton", Art::ButtonFace()), Palette::Green, "OK!", 54);

  Engine::SceneObject* close = Child(card, "Close", {1, 1}, {-40, -40}, {110, 110});
  window->Close = close->AddComponent<Orrindale::OrrButton>();
  window->Close->TargetGraphic =
      AddImage(close, Engine::SpriteLibrary::FindSprite("CloseButton"), Color::White(), /*raycastTarget=*/true);
  window->Close->Transition = Engine::SelectionTransition::None;
  return window;
}

}  // namespace Scripts
