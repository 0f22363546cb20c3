#pragma once
// Component types by name, for templates: a factory, the field operations
// (through the component's virtuals) and the direct base's name.
//
// Each layer registers its own types in one function (for example
// Engine::RegisterUiComponents()), called once at start-up; static
// registration objects are avoided because the linker drops them from
// static libraries.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace Engine {

struct ComponentType {
  std::string Name;
  std::string BaseName;
  std::function<std::unique_ptr<Component>()> Create;
};

class ComponentRegistry {
 public:
  template <class T>
  static void Register() {
    Add(ComponentType{std::string(T::StaticTypeName), std::string(T::Super::StaticTypeName),
                      [] { return std::make_unique<T>(); }});
  }
  static void Add(ComponentType type);
  static const ComponentType* Find(std::string_view name);
  static std::unique_ptr<Component> Create(std::string_view name);
  // True when `name` is `baseName` or derives from it, following base names.
  static bool IsA(std::string_view name, std::string_view baseName);
  static std::vector<std::string> Names();
};

}  // namespace Engine
