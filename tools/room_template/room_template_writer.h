#pragma once
// Writes the games page's room template ("Generator" of the main generator
// package) from the room builder, so the page and the package show the same
// room. The figure places and the walkers' paths are authored in the
// template itself: the writer keeps them as they stand.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/scene_object.h"

namespace RoomTemplate {

struct Written {
  nlohmann::ordered_json Json;
  std::vector<std::string> Errors;
};

// The builder's room written out, with "UnlockedContent/Figures" taken from
// `authored` (the committed template) when it has one. The sprites the
// builder names must be loaded (the "common" package), or they are left out.
Written Write(const nlohmann::ordered_json* authored);
// The same for any room tree. Errors also list what the game could not read
// back (a sprite of no loaded package, say).
Written WriteRoom(const Engine::SceneObject& room, const nlohmann::ordered_json* authored);
// The file's text: two-space indents and a final new line.
std::string FileText(const nlohmann::ordered_json& json);

}  // namespace RoomTemplate
