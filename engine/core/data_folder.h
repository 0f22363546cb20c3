#pragma once
// Where the game keeps its files: $XDG_DATA_HOME/vidhouse, else
// ~/.local/share/vidhouse; VIDHOUSE_DATA_DIR or --data-dir override it.
#include <filesystem>
#include <string>

namespace Engine {

class DataFolder {
 public:
  static const std::filesystem::path& Path();  // created on first use
  static void SetPath(std::filesystem::path path);
  // Path of a file inside the data folder; `relative` must not climb out of it.
  static std::filesystem::path File(std::string_view relative);
};

}  // namespace Engine
