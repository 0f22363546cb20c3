#pragma once
// Builds content packages from content/packages/<name>/ (see docs/content-packages.md):
// package.json names the art to rasterize, the icons, fonts and sounds; the
// folders definitions/<Type>/ and templates/ hold JSON assets packed as they stand.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/package_file.h"

namespace ContentTool {

struct BuildOptions {
  std::filesystem::path IconsRoot;  // the installed icon set (build/npm-icons)
  nlohmann::json IconsMap;          // tools/icons/icons.json
  int DefaultIconSize = 128;
};

struct BuiltPackage {
  std::string Name;
  std::vector<std::string> Dependencies;
  std::vector<uint8_t> Bytes;
  size_t SpriteCount = 0;
};

// False with `error` naming the file at fault.
bool BuildPackage(const std::filesystem::path& sourceDir, const BuildOptions& options, BuiltPackage& out,
                  std::string& error);

// The sprite table of an art folder's README: a markdown table with the
// columns "file", "sprite" and a nine-slice column whose header names the
// order of its four numbers ("L, R, T, B"). Fills stem -> sprite name and
// sprite name -> [left, bottom, right, top].
void ReadSpriteTable(const std::filesystem::path& readme, nlohmann::json& names, nlohmann::json& borders);

}  // namespace ContentTool
