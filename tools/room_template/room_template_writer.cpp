/*
 * Writes a room tree out as template JSON, puts the authored figures in place of the built ones,
 * then tests the result by packing it in memory and loading it back. Faults are gathered in
 * Written.Errors instead of being thrown or ending the work at once. The read-back runs only when
 * the earlier steps found none, so its messages are about the final JSON.
 */
#include "tools/room_template/room_template_writer.h"

#include "engine/content/content_package.h"
#include "engine/content/package_file.h"
#include "engine/content/template_writer.h"
#include "engine/core/log.h"
#include "screens/games/room_builder.h"

namespace RoomTemplate {

namespace {

using json = nlohmann::ordered_json;

// `Json` is json or const json.
template <class Json>
Json* ChildNode(Json& node, const std::string& name) {
  // Returns a pointer into `node`, valid only while that tree is not changed, or null when there
  // is no such child. The first child of that name wins.
  auto children = node.find("Children");
  if (children == node.end() || !children->is_array()) return nullptr;
  for (Json& child : *children)
    if (child.is_object() && child.value("Name", std::string()) == name) return &child;
  return nullptr;
}

// An UnlockedContent without Figures also falls through to the root lookup.
const json* AuthoredFigures(const json& authored) {
  if (const json* unlocked = ChildNode(authored, "UnlockedContent"))
    if (const json* figures = ChildNode(*unlocked, "Figures")) return figures;
  // The template's first form kept them at the room's root.
  return ChildNode(authored, "Figures");
}

// Reads the template back as the game will; what it cannot read is an error
// (a sprite no loaded package has, a field of the wrong form).
void CheckReadable(const json& room, std::vector<std::string>& errors) {
  Engine::Content::PackageWriter writer("room-template-check");
  writer.AddAsset("Template", "Generator", room.dump());
  std::string error;
  auto package = Engine::Content::ContentPackage::FromBytes(writer.Serialize(), error);
  if (!package) {
    errors.push_back("the template cannot be packed: " + error);
    return;
  }
  std::vector<std::string> problems;
  // Loading reports its faults through the log, so a listener collects them. It holds a reference
  // to `problems` and has to be removed before this function returns.
  auto id = Engine::Log::AddListener([&](Engine::LogLevel level, std::string_view text) {
    if (level >= Engine::LogLevel::Error) problems.emplace_back(text);
  });
  const bool read = package->LoadTemplate("Generator") != nullptr;
  Engine::Log::RemoveListener(id);
  for (std::string& p : problems) errors.push_back("reading it back: " + p);
  // A load that fails without logging anything must still count as an error.
  if (!read && problems.empty()) errors.push_back("the template cannot be read back");
}

}  // namespace

Written Write(const json* authored) { return WriteRoom(*Scripts::UI::RoomBuilder::BuildRoomTemplate(), authored); }

Written WriteRoom(const Engine::SceneObject& room, const json* authored) {
  Engine::Content::TemplateWriteResult result = Engine::Content::WriteTemplate(room);
  Written written{std::move(result.Json), std::move(result.Errors)};
  if (authored) {
    const json* figures = AuthoredFigures(*authored);
    json* unlocked = ChildNode(written.Json, "UnlockedContent");
    json* built = unlocked ? ChildNode(*unlocked, "Figures") : nullptr;
    // Replaces the whole node, not just its children. No authored template at all is fine and
    // keeps the built figures; one without Figures is an error, so authored places are not lost
    // unnoticed.
    if (figures && built) *built = *figures;
    else if (!figures) written.Errors.push_back("the authored template has no Figures to keep");
  }
  if (written.Errors.empty()) CheckReadable(written.Json, written.Errors);
  return written;
}

// ordered_json keeps keys in insertion order, so the text follows the order in which the template
// was written.
std::string FileText(const json& json) { return json.dump(2) + "\n"; }

}  // namespace RoomTemplate
