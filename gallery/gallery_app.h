#pragma once
// ./play --gallery: the widget gallery in a window (or headless, saving a
// screenshot), for looking at widgets without the game around them.
#include <cstdint>
#include <filesystem>

namespace Engine::Gallery {
// frames < 0: until the window closes (headless: one frame). Returns the exit code.
// With a content folder (the packages the build made), the page shows the
// sample skeletons of its "common" package instead of the widgets.
int Run(bool headless, int64_t frames, const std::filesystem::path& skeletonContent = {});
}  // namespace Engine::Gallery
