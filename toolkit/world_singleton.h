#pragma once
// WorldSingleton<T>: base of the objects of the loaded world (generators,
// missions, the heads-up display ...), destroyed with the world. A new one
// always replaces the registered one, with an error when the old one was not
// destroyed; destroying any of them clears Instance.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace Scripts::Orrindale {

template <class T>
class WorldSingleton : public Engine::Component {
 public:
  static constexpr std::string_view StaticTypeName = "WorldSingleton";

  static T* Instance() { return instance_.Get(); }
  static T* TryInstance() {
    if (!instance_) instance_ = Engine::Scene::FindFirst<T>();
    return instance_.Get();
  }

  void Awake() override {
    if (instance_)
      Engine::Log::Error("Previous instance of " + Name() + " has not been destroyed properly.");
    instance_ = static_cast<T*>(this);
  }
  void OnDestroy() override { instance_.Reset(); }

 private:
  static inline Engine::Handle<T> instance_;
};

}  // namespace Scripts::Orrindale
