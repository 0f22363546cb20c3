/*
 * Has the engine's reader check each JSON file in a package's skeletons folder, then adds the
 * file's compact JSON to the package writer. CheckSprite is given only a name, so the set of known
 * sprites reaches it through a file-level pointer, set before the loop and cleared on each way out
 * after it. The first failure ends the run, and skeletons added before it stay in the writer.
 */
#include "tools/content/skeleton_packer.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/skeleton/skeleton_data.h"

namespace ContentTool {
namespace fs = std::filesystem;
namespace {
// Borrowed from the caller of AddSkeletons and shared by the whole file, so two calls must not run
// at once.
const std::set<std::string>* knownSprites = nullptr;

Engine::SpritePtr CheckSprite(std::string_view name) {
  if (!knownSprites || !knownSprites->contains(std::string(name))) return nullptr;
  // A stand-in with a size, so attachments without Width/Height are caught below.
  auto s = std::make_shared<Engine::Sprite>();
  s->Name = std::string(name);
  return s;
}
}  // namespace

bool AddSkeletons(const fs::path& packageDir, const std::set<std::string>& spriteNames,
                  Engine::Content::PackageWriter& writer, std::string& error, size_t* count) {
  const fs::path folder = packageDir / "skeletons";
  // A package without skeletons is not an error.
  if (!fs::is_directory(folder)) return true;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory order is unspecified; sorting fixes the order of the assets and which bad file is
  // reported first.
  std::sort(files.begin(), files.end());
  knownSprites = &spriteNames;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Engine::Skeletal::ReadOptions options;
    options.ResolveSprite = &CheckSprite;
    options.RequireSprites = true;
    const std::string name = file.stem().string();
    if (!Engine::Skeletal::ReadSkeletonData(text.str(), name, options, error)) {
      error = file.string() + ": " + error;
      knownSprites = nullptr;
      return false;
    }
    // Packed compact, as read.
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!writer.AddAsset("SkeletonData", name, json.dump())) {
      error = file.string() + ": skeleton name is invalid or used twice";
      knownSprites = nullptr;
      return false;
    }
    // Added to, not reset, so the caller must start it at a known value.
    if (count) ++*count;
  }
  knownSprites = nullptr;
  return true;
}

}  // namespace ContentTool
