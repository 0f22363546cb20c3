#pragma once
// PrestigeRankUpWindow: the first prestige presentation, kept for the
// developers' test operation: the avatar waves, then the run's views turn
// into subscribers in one line of text. Nothing in the game starts it.
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"
#include "toolkit/ui/orr_button.h"

namespace Scripts::UI {

class PrestigeRankUpWindow : public Window {
  VH_COMPONENT(PrestigeRankUpWindow, Window)

 public:
  Engine::Handle<Orrindale::OrrButton> BG;  // full screen; a tap closes once the count is over
  Engine::Handle<Engine::CanvasGroup> ImprovementBG;
  Engine::Handle<Engine::TextLabel> TapToContinue, ImprovementText;
  Engine::Handle<Engine::SkeletonGraphic> CharacterSkeleton;
  bool Finished = false;

  void Initialize() override;
  void StartAnimation(double totalViewsEarned, int totalSubs);
  // Developers: only opens the window.
  void TestWindow();

  // The counting line at `f` of the way (1: all views, 0: all subscribers).
  static std::string ImprovementLine(double views, int subs, double f);

  static PrestigeRankUpWindow* Build(Engine::SceneObject* windowLayer);

 private:
  Engine::Routine Animate(double views, int subs);
};

}  // namespace Scripts::UI
