/*
 * Reads a configuration kept on disk into three maps of texts. The title data comes first and is
 * required: when it is absent or not an object, the read ends before any table is touched. A table
 * file that cannot be opened is just left out of its map, without an error here.
 */
#include "backend/config/config_folder.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "backend/config/config_loader.h"
#include "engine/core/bounded_json.h"
#include "engine/core/log.h"

namespace Scripts::Configs {

namespace {

// Binary mode keeps the bytes as stored, line ends included. An empty file still counts as read
// and gives an empty text.
bool ReadText(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

void ReadTables(const std::filesystem::path& folder, std::map<std::string, std::string>& out) {
  // Names come from the fixed key list, never from the folder's listing.
  for (const auto& key : TitleDataKeys()) {
    std::string text;
    if (ReadText(folder / (key + ".json"), text)) out[key] = std::move(text);
  }
}

}  // namespace

bool ReadConfigFolder(const std::filesystem::path& folder, ConfigFolder& out) {
  std::string titleText;
  if (!ReadText(folder / "title_data.json", titleText)) {
    Engine::Log::Error(fmt::format("Configuration folder {}: no title_data.json", folder.string()));
    return false;
  }
  nlohmann::json title = Engine::BoundedJson::Parse(titleText);
  if (!title.is_object()) {
    Engine::Log::Error(fmt::format("Configuration folder {}: title_data.json is not a JSON object", folder.string()));
    return false;
  }
  // A member that is not a text keeps its JSON form: true becomes "true".
  for (auto it = title.begin(); it != title.end(); ++it)
    out.TitleData[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
  ReadTables(folder / "tables", out.Tables);
  // The staged folder is optional; without it StagedTables gets no entries.
  if (std::filesystem::is_directory(folder / "staged")) ReadTables(folder / "staged", out.StagedTables);
  return true;
}

}  // namespace Scripts::Configs
