#pragma once
// ./play --gallery: the widget gallery in a window (or headless, saving a
// screenshot), for looking at widgets without the game around them.
#include <cstdint>

namespace Engine::Gallery {
// frames < 0: until the window closes (headless: one frame). Returns the exit code.
int Run(bool headless, int64_t frames);
}  // namespace Engine::Gallery
