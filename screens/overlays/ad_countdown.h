#pragma once
// The rewarded-video stand-in's screen: while the stand-in "plays" a video a
// full-screen panel counts the seconds down; its close button ends the video
// early (no reward). Nothing is drawn when another SDK is installed.
#include "engine/core/component.h"
#include "engine/ui/text_label.h"
#include "toolkit/ui/orr_button.h"

namespace Scripts::UI {

inline constexpr int AdCountdownSortingOrder = 105;

class AdCountdown : public Engine::Component {
  VH_COMPONENT(AdCountdown, Engine::Component)

 public:
  Engine::Handle<Engine::SceneObject> Panel;
  Engine::Handle<Engine::TextLabel> CountdownText;
  Engine::Handle<Orrindale::OrrButton> CloseButton;

  void Awake() override;
  void Update(float dt) override;

 private:
  int shownSeconds_ = -1;
  bool closeSkinned_ = false;
};

// Builds the panel under `parent` (a canvas of its own when null).
AdCountdown* BuildAdCountdown(Engine::SceneObject* parent);

}  // namespace Scripts::UI
