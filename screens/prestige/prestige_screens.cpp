/*
 * Connects the prestige screens to the rest of the game. Register makes the window classes known,
 * Build places them in a layer, and the two Show functions find a window through WindowManager,
 * open it and start its presentation. When the manager or window is missing, they run the callback
 * at once so that the prestige routine is not left waiting.
 */
#include "screens/prestige/prestige_screens.h"

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "screens/prestige/level_up_screen.h"
#include "screens/prestige/prestige_details_window.h"
#include "screens/prestige/prestige_rank_up_window.h"
#include "screens/prestige/sub_counter_screen.h"
#include "screens/window_manager.h"
#include "screens/window_types.h"
#include "toolkit/orr_format.h"

namespace Scripts::UI::PrestigeScreens {

// One shared instance, created on the first call. Either function in it may be empty, so test it
// before calling.
Hooks& Calls() {
  static Hooks hooks;
  return hooks;
}

void Register() {
  using Engine::ComponentRegistry;
  ComponentRegistry::Register<PrestigeDetailsWindow>();
  ComponentRegistry::Register<LevelUpScreen>();
  ComponentRegistry::Register<SubCounterScreen>();
  ComponentRegistry::Register<PrestigeRankUpWindow>();
  WindowTypes::Register<PrestigeDetailsWindow>();
  WindowTypes::Register<LevelUpScreen>();
  WindowTypes::Register<SubCounterScreen>();
  WindowTypes::Register<PrestigeRankUpWindow>();
}

// Checks each window separately, so a repeated call fills gaps without adding duplicates.
void Build(Engine::SceneObject* layer) {
  if (!layer) return;
  if (!layer->GetComponentInChildren<PrestigeDetailsWindow>(true)) PrestigeDetailsWindow::Build(layer);
  if (!layer->GetComponentInChildren<LevelUpScreen>(true)) LevelUpScreen::Build(layer);
  if (!layer->GetComponentInChildren<SubCounterScreen>(true)) SubCounterScreen::Build(layer);
  if (!layer->GetComponentInChildren<PrestigeRankUpWindow>(true)) PrestigeRankUpWindow::Build(layer);
}

void ShowLevelUp(int fromSubs, int toSubs, std::function<void()> onDone) {
  WindowManager* manager = WindowManager::Instance();
  LevelUpScreen* screen = manager ? manager->GetWindow<LevelUpScreen>() : nullptr;
  if (!screen) {
    Engine::Log::Warning("No level-up screen in this world; the prestige goes on without it");
    if (onDone) onDone();
    return;
  }
  manager->ShowWindow(screen, true);
  // The screen leaves its closing to this callback. It hides before done runs, since done may open
  // the next step, and the handle covers a screen destroyed in the meantime.
  screen->DoAnimation(fromSubs, toSubs, [self = Engine::Handle<LevelUpScreen>(screen), done = std::move(onDone)] {
    if (LevelUpScreen* s = self.Get(); s && s->IsOpen) s->Hide();
    if (done) done();
  });
}

void ShowSubCounter(int fromSubs, int toSubs, double totalViews, std::function<void()> onDone) {
  WindowManager* manager = WindowManager::Instance();
  SubCounterScreen* screen = manager ? manager->GetWindow<SubCounterScreen>() : nullptr;
  if (!screen) {
    Engine::Log::Warning("No subscriber counter in this world; the prestige goes on without it");
    if (onDone) onDone();
    return;
  }
  // Shown first, because DoAnimation ends the step at once on an inactive screen. This screen
  // hides itself after the tap.
  manager->ShowWindow(screen, true);
  screen->DoAnimation(fromSubs, toSubs, totalViews, std::move(onDone));
}

std::string NameFormatted(std::string_view name) {
  if (name.empty()) return {};
  // The last four characters (not bytes): step back over continuation bytes.
  size_t cut = name.size();
  // Each pass steps back one whole UTF-8 character: "Robin1234" is cut at 5 and gives "Robin", the
  // tags and "#1234". A name of four characters or fewer reaches 0 and is returned unchanged.
  for (int characters = 0; characters < 4 && cut > 0; ++characters) {
    --cut;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  }
  if (cut == 0) return std::string(name);
  return std::string(name.substr(0, cut)) + "<size=75%><color=#adadad>#" + std::string(name.substr(cut));
}

}  // namespace Scripts::UI::PrestigeScreens
