#pragma once
// The two looks of a buy or unlock button: its own face while the player can
// pay, the skin's grey face ("GreyButton") while not. Take the look once
// from the button's face as it was built (Of), then Apply it wherever the
// button's interactable state is set; Apply changes the image only when the
// look shown is not the right one.
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "toolkit/ui/orr_button.h"

namespace Scripts::UI {

struct AffordableLook {
  Engine::Handle<Engine::Image> Target;
  Engine::SpritePtr Face;
  Engine::Color Tint = Engine::Color::White();
  Engine::SpritePtr GreyFace;
  Engine::Color GreyTint = Engine::Color::White();

  // The face the button's image shows now, and the skin's grey face tinted
  // grey (the same face tinted grey when the skin has none). A button without an
  // image gets a look that does nothing.
  static AffordableLook Of(const Orrindale::OrrButton& button);
  void Apply(bool affordable) const;
};

// Sets whether `button` takes taps and shows it by its face.
void SetBuyable(Orrindale::OrrButton* button, const AffordableLook& look, bool buyable);

}  // namespace Scripts::UI
