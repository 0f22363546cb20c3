#pragma once
// DataSyncError: a plain window of the world with one Okay button whose
// press fires OnOkayAction. Opened by class like any window.
#include "engine/ui/button.h"
#include "screens/window.h"
#include "toolkit/event.h"
#include "toolkit/ui/ui_ref.h"

namespace Scripts::UI {

class DataSyncError : public Window {
  VH_COMPONENT(DataSyncError, Window)

 public:
  Engine::Handle<Engine::Button> OkayButton;
  Orrindale::Event<> OnOkayAction;
  VH_UI_REFS(DataSyncError, UI_REF(OkayButton))

  void Initialize() override;
};

}  // namespace Scripts::UI
