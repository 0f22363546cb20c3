#pragma once
// GeneratorManagers: walks the vidling figures of one games-page room along
// the room's own paths. Once the room's game is bought, each figure whose
// vidling is owned walks in (or, after the first seconds of a world, starts
// on its loop) and then repeats its loop for as long as the room exists; a
// figure whose vidling is not owned yet waits for it (the editor waits for
// the room to be automated) and then walks in. Walks hold still while a
// window is open or another tab page is shown.
//
// Path types: "auto_man_enter" / "auto_man_loop" for the editor, and
// "man1_enter" / "man1_loop" to "man3_..." for the room's other figures.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "presentation/room_paths.h"

namespace Scripts::UI {
struct GeneratorDisplay;
class GeneratorsPanel;
}

namespace Scripts {

class GeneratorManagers : public Engine::Component {
  VH_COMPONENT(GeneratorManagers, Engine::Component)

 public:
  std::vector<PathType> Paths;
  // Each walk as it starts, by path name (the page counts the editors walking in).
  std::function<void(const std::string& pathName)> OnWalkStarted;

  // Starts the figures of `display` (forceWalk: owned figures walk in rather
  // than start on their loops). The room must outlive nothing: the component
  // stops when the room is gone.
  void Initialize(std::weak_ptr<UI::GeneratorDisplay> display, bool forceWalk);
  // One walk of one figure on a free path of `pathName`, then `onFinishPath`.
  void SendManagerDownPath(std::string id, std::string skinName, Engine::SceneObject* manager, std::string pathName,
                           float delay, std::function<void()> onFinishPath);

  // The path the figure's last walk took ("" before any), for tests and pictures.
  const std::string& LastPath(int figure) const { return lastPath_[static_cast<size_t>(figure)]; }

 private:
  UI::GeneratorDisplay* Display() const;
  Engine::Routine Start(bool forceWalk);
  // figure 0 is the editor, 1 to 3 the room's other vidlings.
  void SendFigure(int figure, bool forceWalk);
  Engine::Routine WalkInWhenReady(int figure);
  Engine::Routine Walk(std::string id, std::string skinName, Engine::Handle<Engine::SceneObject> manager,
                       std::string pathName, float delay, std::function<void()> onFinishPath);

  std::weak_ptr<UI::GeneratorDisplay> display_;
  std::string lastPath_[4];
};

// The paths of a room built in code: the door on the left, the editor's desk
// by the computer, and a place on the floor for each other figure.
void BuildGeneratorRoomPaths(GeneratorManagers& walkers, UI::GeneratorDisplay& display);

// Makes the games page start every room's walkers (called once at start-up).
void InstallGeneratorWalkers();

}  // namespace Scripts
