#pragma once
// Dresses an avatar skeleton in the player's saved outfit (its default look
// when nothing was saved), for the screens that show the player's avatar: the
// welcome-back window and the prestige level-up screen. Without a wardrobe
// window in the world, a passing one reads the outfit and paints it. The
// outfit's colours go on the avatar's own material, never a shared one.
namespace Engine {
class SkeletonGraphic;
}

namespace Vidhouse {

void DressInSavedOutfit(Engine::SkeletonGraphic* avatar);

}  // namespace Vidhouse
