#pragma once
// World: the component on the root of a loaded world. Its Initialize,
// UpdateWorld and CleanUp are the only entry points of the world's services;
// those services have no frame callbacks of their own.
#include "engine/core/scene_object.h"

namespace Scripts {

class World : public Engine::Component {
  VH_COMPONENT(World, Engine::Component)

 public:
  World();

  bool Ready = false;
  double MultiTaskTime = 0;

  void Initialize();
  void UpdateWorld(float dt);
  void CleanUp();

  void OnApplicationPause(bool paused) override;

 private:
  Engine::Routine ResumeRoutine();
  bool pauseStampPending_ = false;
};

}  // namespace Scripts
