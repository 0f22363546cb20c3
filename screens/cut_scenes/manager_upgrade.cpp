/*
 * Plays a rank-up scene as one routine: the window opens with its labels hidden and its background
 * button inert, the figure plays a one-shot animation, then the texts fade in and the button
 * starts to accept a tap. That tap closes the window and runs the caller's callback, which waits
 * in onDone_ from the moment the window is requested. Every scene object is tested before use, so
 * a window without a figure or a label still runs through its steps.
 */
#include "screens/cut_scenes/manager_upgrade.h"

#include <algorithm>
#include <string>

#include "core/economy.h"
#include "core/game_definitions.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "screens/cut_scenes/cut_scene_support.h"
#include "screens/cut_scenes/vidling_upgrade_window.h"
#include "screens/window_manager.h"
#include "toolkit/multiplier_text.h"

namespace Scripts::UI {

namespace {

// Gives an empty string when the definitions or the active world's currency are not there; the
// texts are then built without a sprite.
std::string CurrencySprite() {
  if (const auto* definitions = GameDefinitions::Instance())
    if (auto currency = definitions->GetCurrencyDefinition(Economy::ActiveWorldCurrency())) return currency->GetSpriteString();
  return {};
}

}  // namespace

void ManagerUpgrade::Initialize() { Window::Initialize(); }

void ManagerUpgrade::ShowUpgradeWindow(const ItemInstance& item, std::function<void()> onDone) {
  onDone_ = std::move(onDone);
  if (ClickToContinue) ClickToContinue->GetSceneObject()->SetActive(false);
  Show(true);
  for (auto* label : {ImprovementText.Get(), ProductionIncrease.Get()})
    if (label) label->GetSceneObject()->SetActive(false);
  // The labels become active again before their fade starts, so their alpha has to be zero by then
  // or they would pop in at full strength.
  CutScenes::MakeTransparent({ImprovementText.Get(), ProductionIncrease.Get(), ImprovementBG.Get()});
  if (BG) {
    BG->OnClick.RemoveAllListeners();
    // Stays inert until Present has faded the texts in, so an early tap cannot cut the scene
    // short.
    BG->SetInteractable(false);
  }
  StartRoutine(Present(item));
}

// Takes the item by value because the routine runs on over many frames, after the caller's
// reference may have ended.
Engine::Routine ManagerUpgrade::Present(ItemInstance item) {
  // A fresh item has no rank below it: its "before" is its first rank.
  const std::string before = Orrindale::Orr::FormatMultiplier(item.GetSoftMultiplier(std::max(0, item.Rank - 1)));
  // At rank 3 the texts compare ranks 2 and 3; at rank 0 both sides read rank 0 and show the same
  // number.
  const std::string after = Orrindale::Orr::FormatMultiplier(item.GetSoftMultiplier(item.Rank));
  const Managers* managers = Managers::Instance();
  const std::string affect = managers ? managers->GetAffectName(item.Definition) : item.Definition.AffectId;
  const std::string sprite = CurrencySprite();

  Engine::SkeletonGraphic* figure = CharacterSkeleton.Get();
  if (figure && !figure->IsValid()) {
    figure->SkeletonDataName = VidlingUpgradeWindow::VidlingSkeleton;
    figure->Initialize();
  }
  co_await Engine::Wait::NextFrame();
  if (figure && figure->IsValid() && !item.Definition.SkinName.empty()) figure->GetSkeleton()->SetSkin(item.Definition.SkinName);
  if (ProductionIncrease)
    ProductionIncrease->SetText(item.Definition.DisplayName + " increases " + sprite + " production of " + affect + " by");
  if (ImprovementText)
    ImprovementText->SetText(before + "x " + sprite + " <sprite name=Arrow> " + after + "x " + sprite);
  if (figure && figure->IsValid()) {
    figure->GetSkeleton()->SetToSetupPose();
    Engine::Skeletal::TrackEntry* dab = figure->GetAnimationState()->SetAnimation(0, "Dab", false);
    // Also ends when another entry has taken over track 0, since waiting on for a replaced
    // animation could hold the scene here.
    while (dab && dab->Track == 0 && figure->GetAnimationState()->GetCurrent(0) == dab && !dab->IsComplete())
      co_await Engine::Wait::NextFrame();
    figure->GetAnimationState()->SetAnimation(0, "IdleLoop", true);
  }
  for (auto* label : {ImprovementText.Get(), ProductionIncrease.Get()})
    if (label) label->GetSceneObject()->SetActive(true);
  co_await Engine::Wait::NextFrame();
  if (BG) BG->OnClick.RemoveAllListeners();
  if (ClickToContinue) ClickToContinue->GetSceneObject()->SetActive(true);
  for (Engine::Graphic* g : {static_cast<Engine::Graphic*>(ImprovementText.Get()), static_cast<Engine::Graphic*>(ProductionIncrease.Get()),
                             static_cast<Engine::Graphic*>(ClickToContinue.Get()), static_cast<Engine::Graphic*>(ImprovementBG.Get())})
    CutScenes::FadeTo(g, 1, 0.5f);
  // As long as the fade above, so the tap is accepted once the texts have fully appeared.
  co_await Engine::Wait::Seconds(0.5);
  if (!BG) co_return;
  BG->SetInteractable(true);
  // The listener holds a handle instead of a bare pointer, so it can tell when the window is gone.
  Engine::Handle<ManagerUpgrade> self(this);
  BG->OnClick.AddListener([self] {
    ManagerUpgrade* window = self.Get();
    if (!window || !window->IsOpen) return;
    if (window->BG) window->BG->SetInteractable(false);
    window->Hide();
    // Runs after Hide, so a callback that opens this window again is not undone by the closing.
    CutScenes::FireOnce(window->onDone_);
  });
}

// Every refusal comes before the window is opened, so false means that nothing was shown.
bool ManagerUpgrade::TestWindow() {
  const Inventory* inventory = Inventory::Instance();
  WindowManager* manager = WindowManager::Instance();
  if (!inventory || !manager || inventory->PlayerManagerInventory.empty()) return false;
  ManagerUpgrade* window = manager->GetWindow<ManagerUpgrade>();
  if (!window) return false;
  window->ShowUpgradeWindow(inventory->PlayerManagerInventory.front(), nullptr);
  return true;
}

}  // namespace Scripts::UI
