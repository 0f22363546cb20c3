// The pending-bundle grant of the inventory; the reward service opens them.
#include "core/inventory.h"

#include "engine/core/log.h"

namespace Scripts {

void Inventory::GrantPendingBundles() {
  // Until the reward service opens them, the bundles stay on the server
  // unopened: nothing is granted here.
  Engine::Log::Error("Unprocessed bundles stay on the server: no reward service to open them");
}

}  // namespace Scripts
