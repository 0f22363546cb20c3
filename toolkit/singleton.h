#pragma once
// Singleton<T>: base of the application-lifetime services. The service
// registers itself when its object is created (Awake) and unregisters when it
// is destroyed, but only if it is still the registered one: a newer copy wins
// and stays registered when the older one goes.
//
//   class Economy : public Scripts::Orrindale::Singleton<Economy> { ... };
//   Economy::Instance()->Deposit(...);
//
// Derived services that need their own Awake or OnDestroy call the base's.
// Instance is held as a handle, so it reads as empty once the object is gone.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene.h"

namespace Scripts::Orrindale {

template <class T>
class Singleton : public Engine::Component {
 public:
  static constexpr std::string_view StaticTypeName = "Singleton";

  // The registered object, or nullptr.
  static T* Instance() { return instance_.Get(); }
  // Instance, after looking for the first T in the scene when it is empty.
  static T* TryInstance() {
    if (!instance_) instance_ = Engine::Scene::FindFirst<T>();
    return instance_.Get();
  }

  void Awake() override { instance_ = static_cast<T*>(this); }
  void OnDestroy() override {
    if (instance_.Get() == static_cast<T*>(this)) instance_.Reset();
  }

 private:
  static inline Engine::Handle<T> instance_;
};

}  // namespace Scripts::Orrindale
