/*
 * Finds skeleton data by name and remembers the outcome for later calls. A lookup tries the loaded
 * map, then the failed set, then the packages in turn, and ends by adding to one of the two. Both
 * live in one static state.
 */
#include "engine/skeleton/skeleton_library.h"

#include <map>
#include <set>
#include <string>

#include "engine/content/content_package.h"
#include "engine/core/log.h"

namespace Engine::Skeletal {
namespace {
struct LibraryState {
  std::map<std::string, SkeletonDataPtr, std::less<>> Loaded;
  std::set<std::string, std::less<>> Failed;
};
LibraryState& State() {
  static LibraryState s;
  return s;
}
SpritePtr FindSprite(std::string_view name) { return SpriteLibrary::FindSprite(name); }
}  // namespace

SkeletonDataPtr SkeletonLibrary::Find(std::string_view name) {
  LibraryState& s = State();
  if (auto it = s.Loaded.find(name); it != s.Loaded.end()) return it->second;
  if (s.Failed.contains(name)) return nullptr;
  for (const auto& package : Content::LoadedPackages::All()) {
    const std::string_view bytes = package->RawAsset(AssetType, name);
    if (bytes.empty()) continue;
    package->RegisterSpritesAndFonts();
    // The package's sprites must be registered by now, because reading looks up attachment names
    // through FindSprite.
    ReadOptions options;
    options.ResolveSprite = &FindSprite;
    std::string error;
    SkeletonDataPtr data = ReadSkeletonData(bytes, name, options, error);
    if (!data) {
      Log::ErrorF("Package `{}`: {}", package->Name(), error);
      // A package that holds the asset but can't be read ends the search: later packages aren't
      // tried, and the name joins the failed set.
      break;
    }
    s.Loaded.emplace(std::string(name), data);
    return data;
  }
  Log::WarningF("No skeleton data named \"{}\"", name);
  s.Failed.emplace(name);
  return nullptr;
}

void SkeletonLibrary::Register(std::string name, SkeletonDataPtr data) {
  State().Failed.erase(name);
  State().Loaded[std::move(name)] = std::move(data);
}

void SkeletonLibrary::Clear() {
  State().Loaded.clear();
  State().Failed.clear();
}

}  // namespace Engine::Skeletal
