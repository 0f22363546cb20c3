#pragma once
// NewRoomPopUp: presents a room the player just unlocked, and keeps the
// account's list of rooms seen per world (the game library reads it). It
// listens to level purchases itself.
#include <string>

#include "core/definitions/genrator_definition.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"
#include "toolkit/event.h"

namespace Scripts {
class GeneratorSlot;
}

namespace Scripts::UI {

class NewRoomPopUp : public Window {
  VH_COMPONENT(NewRoomPopUp, Window)

 public:
  Engine::Handle<Engine::Image> Background, Icon;
  Engine::Handle<Engine::TextLabel> Name, TapToContinue, NewGameText;
  float TimeBeforeTapToContinuePopsIn = 1;
  float FadeInTime = 0.5f;
  bool AllowedToHide = false;

  void Initialize() override;
  void BackgroundClicked() override;
  void CleanUp() override;
  void OnDestroy() override;

  void ShowNewRoom(const AssetDefinitions::GenratorDefinition& definition);
  // The purchase handler: records the room as seen; a purchase that unlocked it shows the pop-up.
  void OnPurchased(GeneratorSlot& slot, uint32_t levels);

  static NewRoomPopUp* Build(Engine::SceneObject* windowLayer);

 private:
  Engine::Routine PromptIn();
  Orrindale::ListenerToken purchased_;
};

}  // namespace Scripts::UI
