#pragma once
// Packs skeleton data: every skeletons/*.json of a package, checked with the
// engine's reader against the sprites the package rasterized, so a skeleton
// that names a missing bone, slot, event or sprite fails the build.
#include <filesystem>
#include <set>
#include <string>

#include "engine/content/package_file.h"

namespace ContentTool {

// False with `error` naming the file and the fault.
bool AddSkeletons(const std::filesystem::path& packageDir, const std::set<std::string>& spriteNames,
                  Engine::Content::PackageWriter& writer, std::string& error, size_t* count = nullptr);

}  // namespace ContentTool
