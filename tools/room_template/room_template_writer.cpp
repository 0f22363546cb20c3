#include "tools/room_template/room_template_writer.h"

#include "engine/content/template_writer.h"
#include "screens/games/room_builder.h"

namespace RoomTemplate {

namespace {

using json = nlohmann::ordered_json;

// `Json` is json or const json.
template <class Json>
Json* ChildNode(Json& node, const std::string& name) {
  auto children = node.find("Children");
  if (children == node.end() || !children->is_array()) return nullptr;
  for (Json& child : *children)
    if (child.is_object() && child.value("Name", std::string()) == name) return &child;
  return nullptr;
}

const json* AuthoredFigures(const json& authored) {
  if (const json* unlocked = ChildNode(authored, "UnlockedContent"))
    if (const json* figures = ChildNode(*unlocked, "Figures")) return figures;
  // The template's first form kept them at the room's root.
  return ChildNode(authored, "Figures");
}

}  // namespace

Written Write(const json* authored) {
  std::unique_ptr<Engine::SceneObject> room = Scripts::UI::RoomBuilder::BuildRoomTemplate();
  Engine::Content::TemplateWriteResult result = Engine::Content::WriteTemplate(*room);
  Written written{std::move(result.Json), std::move(result.Errors)};
  if (authored) {
    const json* figures = AuthoredFigures(*authored);
    json* unlocked = ChildNode(written.Json, "UnlockedContent");
    json* built = unlocked ? ChildNode(*unlocked, "Figures") : nullptr;
    if (figures && built) *built = *figures;
    else if (!figures) written.Errors.push_back("the authored template has no Figures to keep");
  }
  return written;
}

std::string FileText(const json& json) { return json.dump(2) + "\n"; }

}  // namespace RoomTemplate
