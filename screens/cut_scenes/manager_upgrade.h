#pragma once
// ManagerUpgrade: the older rank-up presentation (the vidling dabs, then its
// old and new multiplier show). Only its own TestWindow opens it.
#include <functional>

#include "core/item_instance.h"
#include "engine/core/routine.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"
#include "toolkit/ui/orr_button.h"

namespace Scripts::UI {

class ManagerUpgrade : public Window {
  VH_COMPONENT(ManagerUpgrade, Window)

 public:
  Engine::Handle<Orrindale::OrrButton> BG;  // full screen; a tap closes once it is ready
  Engine::Handle<Engine::Image> ImprovementBG;
  Engine::Handle<Engine::TextLabel> ImprovementText, ProductionIncrease, ClickToContinue;
  Engine::Handle<Engine::SkeletonGraphic> CharacterSkeleton;

  void Initialize() override;

  void ShowUpgradeWindow(const ItemInstance& item, std::function<void()> onDone);
  // Shows it for the first owned vidling, without a callback; false when there is none.
  static bool TestWindow();

  static ManagerUpgrade* Build(Engine::SceneObject* windowLayer);

 private:
  Engine::Routine Present(ItemInstance item);
  std::function<void()> onDone_;
};

}  // namespace Scripts::UI
