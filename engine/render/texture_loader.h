#pragma once
// PNG (or any SDL2_image format) files and bytes to engine textures.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/sprite.h"

namespace Engine {

// nullptr (and a log line) when the data is not a readable image.
std::shared_ptr<Texture> LoadTextureFile(const std::string& path);
std::shared_ptr<Texture> LoadTextureBytes(const std::string& name, const std::vector<uint8_t>& bytes);

}  // namespace Engine
