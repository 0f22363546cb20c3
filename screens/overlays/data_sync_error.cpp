/*
 * Binds the Okay button by name and fires OnOkayAction when it is pressed, through a handle that
 * may outlive the window.
 */
#include "screens/overlays/data_sync_error.h"

#include "toolkit/action_extensions.h"

namespace Scripts::UI {

void DataSyncError::Initialize() {
  Window::Initialize();
  Orrindale::UiRef::Init(*this);
  if (Engine::Button* button = OkayButton.Get()) {
    button->OnClick.AddListener([self = Engine::Handle<DataSyncError>(this)] {
      if (self) Orrindale::ActionExtensions::SafeFire(self->OnOkayAction);
    });
  }
}

}  // namespace Scripts::UI
