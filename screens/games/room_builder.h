#pragma once
// Builds the games page's widgets in code from the skin sprites of the
// "common" package: the scrolled house, its roof and background, the
// attention arrows and the VIP machine. It also makes the room template:
// the generator package's "Generator" is this builder's room written out
// (tools/room_template), and the page uses the built one when a package
// has no template.
#include <memory>

#include "engine/core/math.h"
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
// At rest (scrolled to the bottom) the viewport shows exactly the bottom
// margin and two whole rooms, so its upper edge falls between rooms rather
// than through one.
inline constexpr float ViewportTop = 400;  // below the heads-up display
// Above the bottom bar and the band of its floating buttons (the gift and the
// booster, at the top of its pulse), so they never lie over a room.
inline constexpr float ViewportBottom = 476;
inline constexpr float RoomHeight = 500;
inline constexpr float RoomGap = 16;
inline constexpr float RoofHeight = 260;
inline constexpr float HouseBottomMargin = 1920 - ViewportTop - ViewportBottom - 2 * (RoomHeight + RoomGap);
// Above the roof: the goals list scrolls with the house.
inline constexpr float GoalsBand = 470;

// Vidling figures: the skeleton's scale and the box it stands in.
inline constexpr float FigureScale = 0.6f;
inline constexpr float FigureWidth = 120;
inline constexpr float FigureHeight = 170;
// Where the figures' feet stand, from the room's lower-left corner: the editor
// by the computer, the game's vidlings along the floor.
inline constexpr Engine::Vector2 EditorPlace{400, 48};
inline constexpr Engine::Vector2 FigurePlaces[3] = {{470, 48}, {520, 48}, {565, 48}};
// Where walkers come in (the room's left wall) and how fast they walk.
inline constexpr float DoorX = 30;
inline constexpr float WalkSpeed = 150;

// Computer models by rank, lowest first.
inline constexpr int ComputerModels = 4;

// The page's own widgets (scroll view, content, roof, background, arrows, VIP machine).
void BuildPage(GeneratorsPanel& panel);
// The room template, detached: every widget a GeneratorDisplay binds (see
// room_widgets.h for where), the figure places, and under the inactive
// "Models" one computer per card rank, the milestone card, the vidling
// figure, the status icons and the computers' pictures.
std::unique_ptr<Engine::SceneObject> BuildRoomTemplate();
// A computer of model `rank` (clamped) under `parent`.
Engine::SceneObject* BuildComputer(Engine::SceneObject* parent, int rank);
// A vidling figure at its place: a copy of `model` (the template's figure;
// null: built here) in the skin of figure.Definition, idling, tappable.
// Called again, it re-skins.
void BuildFigure(ManagerDisplay& figure, const Engine::SceneObject* model);
// The figure model under `parent`, inactive: the vidling skeleton and its button.
Engine::SceneObject* BuildFigureModel(Engine::SceneObject* parent);
// A milestone card under `parent`, inactive.
Engine::SceneObject* BuildMilestoneCard(Engine::SceneObject* parent);
// Places the rooms and sizes the content for `count` rooms.
void LayOut(GeneratorsPanel& panel);

}  // namespace RoomBuilder
}  // namespace Scripts::UI
