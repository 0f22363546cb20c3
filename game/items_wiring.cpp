#include "game/items_wiring.h"

#include <memory>

#include "core/reward_presentation.h"
#include "screens/window_manager.h"

namespace Vidhouse {
namespace {

// Sprays wait for the active world's windows. The crate reveal and the spray
// art come with the shop and the heads-up display; until then nothing is
// shown and the reveal reports itself finished at once (the defaults).
class GameRewardPresentation final : public Scripts::RewardPresentation {
 public:
  bool AnyWindowOpen() const override {
    const auto* windows = Scripts::UI::WindowManager::Instance();
    return windows && windows->AnyWindowOpen();
  }
};

}  // namespace

void WireItems() { Scripts::RewardPresentation::Install(std::make_unique<GameRewardPresentation>()); }

}  // namespace Vidhouse
