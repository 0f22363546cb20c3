/*
 * Chooses the folder for the game's files and builds paths inside it. One static path is shared:
 * SetPath fills it, or else the first Path call does so from the environment. File goes through
 * Path, so it can trigger that first use too; an override therefore belongs before either call.
 */
#include "engine/core/data_folder.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/log.h"

namespace Engine {
namespace {

std::filesystem::path& Current() {
  static std::filesystem::path path;
  return path;
}

std::filesystem::path DefaultPath() {
  // The first variable that is set and not empty wins; an empty one counts as unset.
  if (const char* dir = std::getenv("VIDHOUSE_DATA_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "vidhouse";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "vidhouse";
  return std::filesystem::temp_directory_path() / "vidhouse";
}

}  // namespace

const std::filesystem::path& DataFolder::Path() {
  auto& path = Current();
  if (path.empty()) {
    path = DefaultPath();
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) Log::Error("Could not create the data folder " + path.string() + ": " + ec.message());
  }
  return path;
}

void DataFolder::SetPath(std::filesystem::path path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) Log::Error("Could not create the data folder " + path.string() + ": " + ec.message());
  Current() = std::move(path);
}

std::filesystem::path DataFolder::File(std::string_view relative) {
  // Normalising first exposes hidden climbs: "a/../../b" becomes "../b" and is refused, while
  // "a/../b" becomes "b" and passes.
  std::filesystem::path rel = std::filesystem::path(relative).lexically_normal();
  if (rel.is_absolute() || rel.empty() || *rel.begin() == "..") {
    Log::Error("Refused a data file path outside the data folder: " + std::string(relative));
    return Path() / "invalid-path";
  }
  return Path() / rel;
}

}  // namespace Engine
