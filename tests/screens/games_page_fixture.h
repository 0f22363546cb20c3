#pragma once
// A production world with the games page built on a canvas of its own, as
// the world builds it: the screen tests of the page start here.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "screens/games/generators_panel.h"
#include "tests/screens/screens_world_fixture.h"

namespace ProductionTest {

class GamesPageWorld : public ScreensWorld {
 protected:
  // Loads the world of `specs` (with `vidlings` among its vidlings), then
  // builds and initialises the page; `roomTemplate` stands in for the
  // generator package's (null: the built room).
  Scripts::UI::GeneratorsPanel& OpenPage(const std::vector<GeneratorSpec>& specs,
                                         std::shared_ptr<const Engine::SceneObject> roomTemplate = nullptr,
                                         const std::vector<Scripts::Configs::ItemDefinition>& vidlings = {}) {
    Load(specs);
    for (const auto& v : vidlings) managers->AllManagers.push_back(v);
    canvas = Engine::SceneObject::Create("UI", root);
    canvas->Rect.Stretch();
    canvas->AddComponent<Engine::Canvas>();
    Engine::SceneObject* page = Engine::SceneObject::Create("GeneratorsPanel", canvas);
    page->Rect.Stretch();
    panel = page->AddComponent<Scripts::UI::GeneratorsPanel>();
    panel->GeneratorTemplate = std::move(roomTemplate);
    panel->Initialize();
    return *panel;
  }
  Scripts::UI::GeneratorDisplay& Room(size_t i) { return *panel->Displays.at(i); }
  Scripts::GeneratorSlot& Slot(size_t i) { return generators->ActiveGenerators.at(i); }
  // Frames of the fixed frame time, each followed by the page's refresh.
  void Update(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      panel->UpdateDisplay(FrameTime);
    }
  }

  Engine::SceneObject* canvas = nullptr;
  Scripts::UI::GeneratorsPanel* panel = nullptr;
};

}  // namespace ProductionTest
