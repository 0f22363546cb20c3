#pragma once
// The overlays' art, drawn in code so the loading screen and the pop-ups can
// show before any content package is downloaded: rounded panels, a glossy
// button face, a soft shadow, a gradient sky, bubbles and the house logo.
// Greyscale sprites are tinted by the image colour. Once the common package
// is loaded its skin sprites of the same role are preferred (see Skin).
#include <string_view>

#include "engine/core/math.h"
#include "engine/ui/sprite.h"

namespace Scripts::UI::OverlayArt {

// White rounded rectangle, radius 32, nine-sliced.
Engine::SpritePtr RoundedRect();
// Rounded button face with a darker lip below and a light top, nine-sliced.
Engine::SpritePtr ButtonFace();
// A soft, blurred rounded shadow (alpha only), nine-sliced.
Engine::SpritePtr Shadow();
// White disc.
Engine::SpritePtr Circle();
// Top to bottom colour ramp, stretched over its rect.
Engine::SpritePtr VerticalGradient(Engine::Color top, Engine::Color bottom);
// The game's house-with-a-play-button emblem, in colour.
Engine::SpritePtr HouseLogo();

// The package sprite `skinName` when it is loaded, else `fallback`.
Engine::SpritePtr Skin(std::string_view skinName, Engine::SpritePtr fallback);

// The palette of the skin.
namespace Palette {
inline constexpr Engine::Color Ink{0x2B / 255.f, 0x3A / 255.f, 0x55 / 255.f, 1};
inline constexpr Engine::Color DeepBlue{0x1E / 255.f, 0x3A / 255.f, 0x70 / 255.f, 1};
inline constexpr Engine::Color Shade{0x1B / 255.f, 0x2A / 255.f, 0x4A / 255.f, 1};
inline constexpr Engine::Color SkyLight{0x84 / 255.f, 0xD4 / 255.f, 0xFF / 255.f, 1};
inline constexpr Engine::Color Blue{0x38 / 255.f, 0xA6 / 255.f, 0xF5 / 255.f, 1};
inline constexpr Engine::Color Purple{0xA9 / 255.f, 0x6B / 255.f, 0xFF / 255.f, 1};
inline constexpr Engine::Color Green{0x4C / 255.f, 0xCB / 255.f, 0x3A / 255.f, 1};
inline constexpr Engine::Color Gold{0xFF / 255.f, 0xBB / 255.f, 0x1F / 255.f, 1};
inline constexpr Engine::Color GoldLight{0xFF / 255.f, 0xE2 / 255.f, 0x6B / 255.f, 1};
inline constexpr Engine::Color Red{0xFF / 255.f, 0x55 / 255.f, 0x60 / 255.f, 1};
inline constexpr Engine::Color Grey{0xA0 / 255.f, 0xA9 / 255.f, 0xB5 / 255.f, 1};
}  // namespace Palette

}  // namespace Scripts::UI::OverlayArt
