#pragma once
// The heads-up display's background operations that windows borrow while they
// are on top (gradient colours and the holder that moves under the window).
// The heads-up display installs itself here when it is created and removes
// itself when it is destroyed; until then every call does nothing.
#include "engine/core/math.h"

namespace Engine {
class SceneObject;
}

namespace Scripts::UI {

class IMainUIBackground {
 public:
  virtual ~IMainUIBackground() = default;
  // Moves the background holder under `parent`, as its last child.
  virtual void SetBackgroundTemp(Engine::SceneObject* parent) = 0;
  virtual void SetBackgroundGradient(Engine::Color top, Engine::Color bottom, Engine::Color tiled) = 0;
  // Default colours, holder back in its home place.
  virtual void ResetBackground() = 0;
};

namespace MainUIBackground {

// The installer must call Uninstall (with itself) before it goes away.
void Install(IMainUIBackground* background);
void Uninstall(IMainUIBackground* background);
IMainUIBackground* Current();

void SetBackgroundTemp(Engine::SceneObject* parent);
void SetBackgroundGradient(Engine::Color top, Engine::Color bottom, Engine::Color tiled);
void ResetBackground();

}  // namespace MainUIBackground
}  // namespace Scripts::UI
