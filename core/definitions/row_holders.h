#pragma once
// Small row holders of the shop and customization screens; their widgets are
// bound in the template by path.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"  // object-path form of Handle fields
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"

namespace Scripts {

// One line of a bundle tile's contents in the shop.
class BundleEntry : public Engine::Component {
  VH_COMPONENT(BundleEntry, Engine::Component)
 public:
  Engine::Handle<Engine::Image> Background;
  Engine::Handle<Engine::Image> Icon;
  Engine::Handle<Engine::TextLabel> ItemName;
  Engine::Handle<Engine::TextLabel> BottomText;
  VH_FIELDS(BundleEntry, Background, Icon, ItemName, BottomText)
};

// The crate picture of a bundle tile.
class ChestEntry : public Engine::Component {
  VH_COMPONENT(ChestEntry, Engine::Component)
 public:
  Engine::Handle<Engine::Image> Background;
  VH_FIELDS(ChestEntry, Background)
};

// One boost line of the character customization screen.
class StatEntry : public Engine::Component {
  VH_COMPONENT(StatEntry, Engine::Component)
 public:
  Engine::Handle<Engine::TextLabel> StatAmount;
  Engine::Handle<Engine::Image> BoostTypeIcon;
  Engine::Handle<Engine::Image> BoostTargetIcon;
  VH_FIELDS(StatEntry, StatAmount, BoostTypeIcon, BoostTargetIcon)
};

// Registers the row holders with the component registry (once, at start-up).
void RegisterDefinitionComponents();

}  // namespace Scripts
