#pragma once
// Shows one queued currency spray of the reward service: seven of the
// currency's icons fly from the spray's start point to its counter in the
// heads-up display (the subscriber button for "SU", the vidlings tab for
// "Card", the events tab for "TR"); each arrival bumps that element and plays
// the currency's sound. Only a show: the reward service has deposited the
// amount already. Needs the active world's heads-up display and the sprayer;
// without them nothing flies.
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/ui/sprite.h"

namespace Scripts {
struct CurrencyQueuee;
}

namespace Scripts::UI::CurrencySpray {

// Icons every spray shows, whatever amount its caller asked for.
inline constexpr int Icons = 7;

struct Target {
  Engine::SpritePtr Sprite;
  Engine::SceneObject* Reacting = nullptr;  // bumped by each arrival
  Engine::Vector2 Destination;              // world point
  std::string LerpSound;
};

// Where the icons of `code` fly and what they look like; none when the
// currency has no definition or the heads-up display lacks its counter.
std::optional<Target> TargetFor(const std::string& code);
// Flies `spray`'s icons; false when nothing could fly.
bool Show(const CurrencyQueuee& spray);

}  // namespace Scripts::UI::CurrencySpray
