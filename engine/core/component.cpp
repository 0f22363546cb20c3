/*
 * Keeps a component's enabled and update flags and passes the work they lead to on to the owner,
 * the scene and the routines; the clone and field hooks here do nothing unless overridden.
 */
#include "engine/core/component.h"

#include <nlohmann/json.hpp>

#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace Engine {

// owner_ and awoken_ are not carried over, so a copy isn't tied to the original's object.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_), wantsUpdate_(other.wantsUpdate_) {}

Component::~Component() = default;

const std::string& Component::Name() const {
  static const std::string kEmpty;
  return owner_ ? owner_->Name() : kEmpty;
}

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored, so a component that is not yet awake or sits on an inactive object
  // keeps the choice without running a hook.
  if (!owner_ || !owner_->ActiveInHierarchy() || !awoken_) return;
  if (enabled)
    owner_->RunEnable(*this);
  else
    owner_->RunDisable(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) { return Routines::Start(this, std::move(routine)); }

void Component::StopAllRoutines() { Routines::StopAllOwnedBy(Id()); }

std::unique_ptr<Component> Component::CloneComponent() const { return nullptr; }

void Component::ReadFields(const nlohmann::json&, Fields::ReadContext&) {}
void Component::WriteFields(nlohmann::json&) const {}
void Component::RemapReferences(const ReferenceRemap&) {}

void Component::EnableUpdate() {
  if (wantsUpdate_) return;
  wantsUpdate_ = true;
  // Before waking, only the flag is kept and nothing is registered here.
  if (awoken_) Scene::RegisterUpdate(this);
}

}  // namespace Engine
