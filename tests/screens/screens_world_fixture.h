#pragma once
// A production world (tests/core/production_fixture.h) ready for the screens
// built on it: the screen at its reference size and a fresh tween system.
#include "engine/tween/tween.h"
#include "engine/ui/screen.h"
#include "tests/core/production_fixture.h"

namespace ProductionTest {

class ScreensWorld : public ProductionWorld {
 protected:
  void SetUp() override {
    ProductionWorld::SetUp();
    Engine::Screen::Reset();
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
  }
};

}  // namespace ProductionTest
