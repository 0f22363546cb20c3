#pragma once
// AutomateWindow: hires the editor of a room. Hiring costs the room's
// automation price in the world's soft currency and needs the editor at the
// room's level; after it the room produces without taps.
#include <functional>
#include <optional>
#include <string>

#include "core/item_instance.h"
#include "engine/ui/text_label.h"
#include "screens/ui/affordable_look.h"
#include "screens/window.h"
#include "toolkit/ui/orr_button.h"

namespace Scripts {
class GeneratorSlot;
}

namespace Scripts::UI {

class ManagerCard;

struct AutomateWindowCalls {
  // Opens the vidling's details (set by the vidlings screens); unset: nothing opens.
  std::function<void(const ItemInstance&, std::function<void()> onHidden)> ShowDetails;
};

class AutomateWindow : public Window {
  VH_COMPONENT(AutomateWindow, Window)

 public:
  Engine::Handle<Engine::TextLabel> Description;
  std::string DescriptionTemplate = "Hire {vidling} to record {gen} for you, for {curIcon} {curName}.";
  Engine::Handle<Orrindale::OrrButton> Close;
  Engine::Handle<ManagerCard> Manager;
  Engine::Handle<Orrindale::OrrButton> Button;
  Engine::Handle<Engine::TextLabel> ButtonText;
  Engine::Handle<Engine::TextLabel> ClarityText;
  GeneratorSlot* Slot = nullptr;
  std::function<void()> OnAutomate;
  double automationCost = 0;
  std::optional<ItemInstance> manager;

  static AutomateWindowCalls& Calls() {
    static AutomateWindowCalls calls;
    return calls;
  }

  void Initialize() override;
  void UpdateIfOpen(float dt) override;
  void BackgroundClicked() override;

  // False (logged, nothing opens) when the room's editor is not owned.
  bool ShowManager(GeneratorSlot& slot, std::function<void()> onAutomate);
  void HireTapped();

  static AutomateWindow* Build(Engine::SceneObject* windowLayer);

 private:
  std::string priceText_;
  AffordableLook buttonLook_;
};

}  // namespace Scripts::UI
