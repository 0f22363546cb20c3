#pragma once
// The prestige screens as the rest of the game sees them: the details window
// the heads-up display opens, and the two steps of the presentation the
// prestige routine runs after the world has reloaded (the level-up screen,
// then the subscriber counter). The windows are built in code in the world's
// window layer, so every world load brings fresh ones.
#include <functional>
#include <string>
#include <string_view>

namespace Engine {
class SceneObject;
class SkeletonGraphic;
}  // namespace Engine

namespace Scripts::UI::PrestigeScreens {

// What the screens need from layers above them; the game's wiring fills these.
struct Hooks {
  // Paints the player's outfit onto an avatar graphic (unset: the default look).
  std::function<void(Engine::SkeletonGraphic*)> PaintAvatar;
  // The player's display name as stored ("" when none is set).
  std::function<std::string()> PlayerDisplayName;
};
Hooks& Calls();

// Registers the four windows' components and window classes.
void Register();
// Builds whichever of the four windows the layer does not hold yet.
void Build(Engine::SceneObject* windowLayer);

// The prestige routine's two steps. Each runs `onDone` once when the player
// has tapped through; without the window (no world, no layer) it runs at once.
void ShowLevelUp(int fromSubs, int toSubs, std::function<void()> onDone);
void ShowSubCounter(int fromSubs, int toSubs, double totalViews, std::function<void()> onDone);

// A display name for showing: the name without its last 4 characters, then
// the 4 in small grey after a "#" ("" for no name; a short name as it is).
std::string NameFormatted(std::string_view name);

}  // namespace Scripts::UI::PrestigeScreens
