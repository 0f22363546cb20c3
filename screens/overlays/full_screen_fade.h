#pragma once
// FullScreenFade: a full-screen dimming cover that fades in to 0.3 and out
// to 0, each in 0.5 s.
#include "engine/ui/image.h"
#include "toolkit/singleton.h"

namespace Scripts::UI {

class FullScreenFade : public Orrindale::Singleton<FullScreenFade> {
  VH_COMPONENT(FullScreenFade, Orrindale::Singleton<FullScreenFade>)

 public:
  Engine::Handle<Engine::Image> Cover;
  VH_FIELDS(FullScreenFade, Cover)

  static constexpr float FadeSeconds = 0.5f;
  static constexpr float CoverAlpha = 0.3f;

  void FadeIn();
  void FadeOut();

 private:
  void FadeTo(float alpha);
};

}  // namespace Scripts::UI
