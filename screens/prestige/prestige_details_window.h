#pragma once
// PrestigeDetailsWindow: what the next prestige brings (the level the player
// reaches and the reward pack), opened by the heads-up display's prestige
// button. Continue starts the prestige; the world reload it begins removes
// the window, so Continue does not close it.
#include <string>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"
#include "toolkit/ui/orr_button.h"

namespace Scripts::UI {

class PrestigeDetailsWindow : public Window {
  VH_COMPONENT(PrestigeDetailsWindow, Window)

 public:
  Engine::Handle<Orrindale::OrrButton> ContinueButton, CloseButton, CancelButton;
  Engine::Handle<Engine::TextLabel> LevelText, NewRank, PackText;
  Engine::Handle<Engine::Image> PackIcon;
  Engine::Color RareColour{0x38 / 255.f, 0xA6 / 255.f, 0xF5 / 255.f, 1};
  Engine::Color EpicColour{0xA9 / 255.f, 0x6B / 255.f, 0xFF / 255.f, 1};
  std::string LevelTextFormat = "Level {0}";
  VH_FIELDS(PrestigeDetailsWindow, RareColour, EpicColour, LevelTextFormat)

  void Initialize() override;
  void BackgroundClicked() override { Hide(); }

  // The level after this prestige and its reward pack (on every opening).
  void Fill();
  // Continue: one prestige per tap at most; the button goes inert at once.
  void OnContinue();
  // Continue takes taps only while a prestige may start.
  void RefreshContinue();

  static PrestigeDetailsWindow* Build(Engine::SceneObject* windowLayer);
};

}  // namespace Scripts::UI
