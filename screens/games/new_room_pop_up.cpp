/*
 * Listens for level purchases and presents a room the first time it is opened in a world.
 * Initialize subscribes; OnPurchased records the slot in the account data and hands the room's
 * definition to ShowNewRoom, which fills the widgets and starts PromptIn. Until PromptIn has
 * waited out its delay, AllowedToHide keeps background taps from closing the window. CleanUp and
 * OnDestroy both end the subscription.
 */
#include "screens/games/new_room_pop_up.h"

#include <algorithm>

#include "backend/save_game.h"
#include "core/generators.h"
#include "core/neighbour_services.h"
#include "core/worlds.h"
#include "engine/tween/tween_shortcuts.h"
#include "screens/overlays/overlay_art.h"
#include "screens/ui/widget_factory.h"

namespace Scripts::UI {

void NewRoomPopUp::Initialize() {
  Window::Initialize();
  if (Generators* generators = Generators::Instance()) {
    // Drops the subscription held so far, so a second Initialize does not leave two handlers
    // answering one purchase.
    generators->PurchasedGenerator -= purchased_;
    Engine::Handle<NewRoomPopUp> self(this);
    purchased_ = generators->PurchasedGenerator += [self](GeneratorSlot& slot, uint32_t levels) {
      if (self) self->OnPurchased(slot, levels);
    };
  }
}

void NewRoomPopUp::OnPurchased(GeneratorSlot& slot, uint32_t levels) {
  Worlds* worlds = Worlds::Instance();
  if (!worlds || !worlds->ActiveWorldConfig) return;
  if (!SaveGame::GlobalData) SaveGame::GlobalData.emplace();
  // The account record keeps rooms by slot number.
  std::vector<int>& seen = SaveGame::GlobalData->SeenGenerators[worlds->ActiveWorldConfig->Id];
  // A slot already recorded for this world stops here, so its pop-up does not come again at a
  // later purchase.
  if (std::find(seen.begin(), seen.end(), slot.Slot()) != seen.end()) return;
  seen.push_back(slot.Slot());
  // Equal numbers mean the room stood at level 0 before: buying 3 and standing at 3 shows the
  // pop-up, while buying 1 and standing at 6 only records the slot.
  if (levels == slot.SaveData->Level && slot.Config) ShowNewRoom(*slot.Config);
}

void NewRoomPopUp::ShowNewRoom(const AssetDefinitions::GenratorDefinition& definition) {
  if (Background && definition.GameBackground) Background->SetSprite(definition.GameBackground);
  if (Icon) Icon->SetSprite(definition.Icon);
  if (Name) Name->SetText(definition.DisplayName);
  AllowedToHide = false;
  Show(true);
  if (NewGameText && Neighbours::Meta().EventsInEvent()) {
    std::string text = NewGameText->GetText();
    // The search goes on behind each replaced word, so "New Game Unlocked!" becomes "New Room
    // Unlocked!" and the loop ends.
    for (size_t at = text.find("Game"); at != std::string::npos; at = text.find("Game", at + 4))
      text.replace(at, 4, "Room");
    NewGameText->SetText(text);
  }
  if (TapToContinue) {
    // Stops a fade left from an earlier showing, which would otherwise raise the prompt again
    // after it is made transparent.
    Engine::Tweens::Kill(TapToContinue.Get());
    Engine::Color c = TapToContinue->GetColor();
    c.a = 0;
    TapToContinue->SetColor(c);
  }
  StartRoutine(PromptIn());
}

Engine::Routine NewRoomPopUp::PromptIn() {
  co_await Engine::Wait::Seconds(TimeBeforeTapToContinuePopsIn);
  if (TapToContinue) Engine::TweenTo::Fade(TapToContinue.Get(), 1, FadeInTime);
  // Taps count from the start of the fade: with the default values after 1 second, while the
  // prompt needs another 0.5 to appear fully.
  AllowedToHide = true;
}

void NewRoomPopUp::BackgroundClicked() {
  if (AllowedToHide) Hide();
}

void NewRoomPopUp::CleanUp() {
  if (Generators* generators = Generators::Instance()) generators->PurchasedGenerator -= purchased_;
  purchased_ = {};
  Window::CleanUp();
}

void NewRoomPopUp::OnDestroy() {
  if (Generators* generators = Generators::Instance()) generators->PurchasedGenerator -= purchased_;
  purchased_ = {};
}

NewRoomPopUp* NewRoomPopUp::Build(Engine::SceneObject* windowLayer) {
  using namespace WidgetFactory;
  namespace Art = OverlayArt;
  namespace Palette = OverlayArt::Palette;
  using Engine::Color;
  Engine::SceneObject* root = Stretched(windowLayer, "NewRoomPopUp");
  root->AddComponent<Engine::CanvasGroup>();
  Engine::SceneObject* panel = Child(root, "Window", {0.5f, 0.5f}, {0, 60}, {900, 1000});
  AddImage(Stretched(panel, "Panel"), Art::Skin("WindowPanel", Art::RoundedRect()), Color::White(), true);
  auto* window = root->AddComponent<NewRoomPopUp>();
  window->TweenInType = WindowTweenIns::ScaleIn;
  window->TweenOutType = WindowTweenOuts::ScaleOut;
  window->OpenSound = "window_open";
  window->NewGameText = AddLabel(Child(panel, "NewGameText", {0.5f, 1}, {0, -90}, {800, 110}), "New Game Unlocked!", 66,
                                 Palette::Purple, true);
  Engine::SceneObject* art = Child(panel, "Art", {0.5f, 0.5f}, {0, 60}, {700, 520});
  window->Background = AddImage(art, Art::Skin("TabPageBackground", Art::RoundedRect()), Color::White());
  Engine::SceneObject* icon = Child(art, "Icon", {0.5f, 0.5f}, {0, 0}, {320, 320});
  window->Icon = AddImage(icon, nullptr, Color::White());
  window->Icon->PreserveAspect = true;
  window->Name = AddLabel(Child(panel, "Name", {0.5f, 0}, {0, 190}, {800, 100}), "", 64, Palette::Ink, true);
  window->TapToContinue =
      AddLabel(Child(root, "TapToContinue", {0.5f, 0.5f}, {0, -560}, {700, 70}), "Tap to continue", 44, Color::White(), true);
  return window;
}

}  // namespace Scripts::UI
