#pragma once
// OrrButton: the game's standard button. It shrinks and darkens while held,
// plays a click sound, and while it can be pressed it may pulse or show a sheen.
#include <string>

#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/fields/math_codecs.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/sprite.h"
#include "toolkit/ui/ui_services.h"

namespace Engine {
class Image;
}

namespace Scripts::Orrindale {

class OrrButton : public Engine::Button {
  VH_COMPONENT(OrrButton, Engine::Button)

 public:
  bool PulseWhenActive = false;
  bool SheenWhenActive = false;
  bool SheenOverrideDefaultConfig = false;
  ISheenService::Config SheenConfig;
  float ShrinkAmount = 0.02f;
  float DarkenAmount = 0.3f;
  bool PlaySound = true;
  std::string OnPressSound = "button_click";
  VH_FIELDS(OrrButton, PulseWhenActive, SheenWhenActive, SheenOverrideDefaultConfig, SheenConfig, ShrinkAmount,
            DarkenAmount, PlaySound, OnPressSound)

  // Run-time state.
  float TimeLastPressed = 0;
  bool IsDown = false;
  Engine::Vector3 OriginalScale{1, 1, 1};
  Engine::Tween PulseTween;
  ISheenService::SheenId Sheen = 0;
  Engine::Color OriginalImageColour;

  void SetSprites(Engine::SpritePtr normal, Engine::SpritePtr pressed);
  // Ends at the first click after it starts (or when the button goes away).
  Engine::Routine WaitForPress();
  static Engine::Routine WaitForPress(Engine::Handle<OrrButton> button);

  void Awake() override;
  void Update(float dt) override;
  void OnDestroy() override;
  void OnPointerDown(Engine::PointerEventData& e) override;
  void OnPointerUp(Engine::PointerEventData& e) override;
  void OnPointerClick(Engine::PointerEventData& e) override;

 private:
  Engine::Image* OwnImage() const;
  void StopEffects();
};

}  // namespace Scripts::Orrindale
