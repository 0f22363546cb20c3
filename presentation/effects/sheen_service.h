#pragma once
// The toolkit's sheen service (buttons that shine while they can be pressed)
// backed by the loaded world's sheen controller.
#include <memory>

#include "toolkit/ui/ui_services.h"

namespace Scripts {

std::shared_ptr<Orrindale::ISheenService> MakeSheenService();

}  // namespace Scripts
