#pragma once
// Builds the crate reveal window and its card templates in code, in the
// skin of the other windows (the "common" package's sprites where it has
// them, drawn shapes otherwise). Child names are the ones the cards bind by.
#include "engine/core/scene_object.h"

class ConfirmPurchase;

namespace Scripts::UI {
class PurchaseBlocker;
}

namespace Scripts::CrateReveal {

class CrateRevealer;

// Under a window layer; the window is registered when the layer initialises.
CrateRevealer* BuildCrateRevealer(Engine::SceneObject* windowLayer);
::ConfirmPurchase* BuildConfirmPurchase(Engine::SceneObject* windowLayer);
UI::PurchaseBlocker* BuildPurchaseBlocker(Engine::SceneObject* windowLayer);
// Each of the three that the layer does not hold yet.
void BuildRewardWindows(Engine::SceneObject* windowLayer);

}  // namespace Scripts::CrateReveal
