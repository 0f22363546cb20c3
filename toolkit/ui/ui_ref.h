#pragma once
// UiRef: binds a screen's widget fields by child name. A type lists its bound
// fields once:
//
//   struct ShopPanel : Engine::Component {
//     Engine::Handle<Engine::TextLabel> Title;
//     Engine::Handle<Engine::Image> Icon;
//     Engine::Handle<Engine::SceneObject> Badge;
//     VH_UI_REFS(ShopPanel, UI_REF(Title); UI_REF(Icon, "IconImage"); UI_REF(Badge, "", false))
//   };
//   UiRef::Init(panel);             // from the panel's own object
//   UiRef::Init(holder, parentObj); // any object with marked fields
//
// Each field is looked up as the parent itself when its name matches, else as
// the first descendant with that name in depth-first order. Fields not found
// keep their value; a required one logs an error.
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace Scripts::Orrindale {

struct UiRef {
  std::string_view NameOverride;  // empty: the field's own name
  bool Required = true;

  template <class T>
  static T& Init(T& toFill, Engine::SceneObject* parent);
  // Fills a component's fields from its own object.
  template <class T>
    requires std::is_base_of_v<Engine::Component, T>
  static T& Init(T& component) {
    return Init(component, component.GetSceneObject());
  }
  // A new holder of type T filled from `parent`.
  template <class T>
  static T Init(Engine::SceneObject* parent) {
    T holder{};
    Init(holder, parent);
    return holder;
  }

  // The object a field binds to, or nullptr.
  static Engine::SceneObject* FindTarget(Engine::SceneObject* parent, std::string_view id);
};

namespace Detail {

template <class F>
struct UiRefFieldTraits;
template <class W>
struct UiRefFieldTraits<Engine::Handle<W>> {
  using Widget = W;
};
template <class W>
struct UiRefFieldTraits<W*> {
  using Widget = W;
};

template <class W>
std::string_view WidgetTypeName() {
  if constexpr (requires { W::StaticTypeName; }) return W::StaticTypeName;
  else return "SceneObject";
}

template <class F>
void BindUiRef(Engine::SceneObject* parent, std::string_view fieldName, F& field, const UiRef& mark) {
  using W = typename UiRefFieldTraits<F>::Widget;
  const std::string_view id = mark.NameOverride.empty() ? fieldName : mark.NameOverride;
  const std::string parentName = parent ? parent->Name() : std::string("null");
  Engine::SceneObject* target = UiRef::FindTarget(parent, id);
  if (!target) {
    if (mark.Required) Engine::Log::Error("Failed to find child " + std::string(id) + " under obj " + parentName);
    return;
  }
  W* widget = nullptr;
  if constexpr (std::is_same_v<W, Engine::SceneObject>) widget = target;
  else widget = target->GetComponent<W>();
  if (!widget) {
    if (mark.Required)
      Engine::Log::ErrorF("Failed to find component {0} in obj {1} in children of {2}", WidgetTypeName<W>(), id, parentName);
    return;
  }
  field = widget;
}

}  // namespace Detail

template <class T>
T& UiRef::Init(T& toFill, Engine::SceneObject* parent) {
  T::VisitUiRefs(toFill, [parent](std::string_view name, auto& field, const UiRef& mark) {
    Detail::BindUiRef(parent, name, field, mark);
  });
  return toFill;
}

}  // namespace Scripts::Orrindale

// The bound-field table of a type: VH_UI_REFS(Type, UI_REF(A); UI_REF(B, "Override"); UI_REF(C, "", false))
#define VH_UI_REFS(Type, ...)                                 \
  template <class VhUiRefVisitor>                             \
  static void VisitUiRefs(Type& self, VhUiRefVisitor&& v) {   \
    __VA_ARGS__;                                              \
  }
#define UI_REF(field, ...) v(#field, self.field, ::Scripts::Orrindale::UiRef{__VA_ARGS__})
