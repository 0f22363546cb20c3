#pragma once
// Builds the games page's widgets in code from the skin sprites of the
// "common" package: the scrolled house, its roof and background, the
// attention arrows, the VIP machine, and one room per generator with every
// widget a GeneratorDisplay binds. Computers come in one model per card rank.
#include "engine/core/scene_object.h"
#include "screens/games/generator_display.h"

namespace Scripts {
struct ItemIcons;
}

namespace Scripts::UI {

class GeneratorsPanel;

namespace RoomBuilder {

// Room size in canvas units; rooms are stacked bottom up.
inline constexpr float RoomWidth = 1000;
inline constexpr float RoomHeight = 430;
inline constexpr float RoomGap = 24;
inline constexpr float RoofHeight = 260;
inline constexpr float HouseBottomMargin = 200;
// Above the roof: the goals list scrolls with the house.
inline constexpr float GoalsBand = 470;

// Computer models by rank, lowest first.
inline constexpr int ComputerModels = 4;

// The page's own widgets (scroll view, content, roof, background, arrows, VIP machine).
void BuildPage(GeneratorsPanel& panel);
// One room under the page's content; fills every widget field of `gd`.
void BuildRoom(Engine::SceneObject* content, GeneratorDisplay& gd, const std::string& id);
// A computer of model `rank` (clamped) under the room's computer holder.
Computer BuildComputer(Engine::SceneObject* parent, int rank);
// A vidling figure at its place: the vidling's head art, tappable.
void BuildFigure(ManagerDisplay& figure, const ItemIcons* icons);
// Places the rooms and sizes the content for `count` rooms.
void LayOut(GeneratorsPanel& panel);

}  // namespace RoomBuilder
}  // namespace Scripts::UI
