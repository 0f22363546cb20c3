#pragma once
// Where a room's widgets sit in the room template ("Generator" of the
// world's generator package), and the binding of a GeneratorDisplay, a
// Computer and a MilestoneCard to a copy of it. Binding happens once, when
// the room is made. A widget the copy lacks is listed and replaced by a
// hidden stand-in, so the page runs with what is there.
#include <string>
#include <vector>

#include "screens/games/generator_display.h"

namespace Scripts::UI::RoomWidgets {

// Inside the template: an inactive holder of the models the page copies,
// one computer per card rank ("Computer0" lowest) and the milestone card.
inline constexpr const char* ModelsHolder = "Models";
inline constexpr const char* ComputerModelPrefix = "Computer";
inline constexpr const char* MilestoneCardModel = "MilestoneCard";
// The vidling figure put on each figure place (a SkeletonGraphic and its OrrButton).
inline constexpr const char* FigureModel = "ManagerGraphic";
// The pictures of a room's status: images "RecordingIcon", "EditingIcon"
// and "ExportingIcon" under it.
inline constexpr const char* StatusIconsModel = "StatusIcons";
// The computers' pictures by rank (images "Computer0" up), for the game's
// rank-up scene.
inline constexpr const char* ComputerPicturesModel = "ComputerPictures";
// Holder of the stand-ins for missing widgets, under the bound object.
inline constexpr const char* StandInHolder = "MissingWidgets";

// Each returns what was missing, as "path (Type)".
std::vector<std::string> BindRoom(GeneratorDisplay& gd, Engine::SceneObject* room);
std::vector<std::string> BindComputer(Computer& computer, Engine::SceneObject* model);
std::vector<std::string> BindMilestoneCard(MilestoneCard& card, Engine::SceneObject* model);

// The sprite of the image `name` under the template's status icons; null when there is none.
Engine::SpritePtr StatusIcon(const Engine::SceneObject& models, const char* name);
// The computer pictures, lowest rank first; empty when the template has none.
std::vector<Engine::SpritePtr> ComputerPictures(const Engine::SceneObject& models);

}  // namespace Scripts::UI::RoomWidgets
