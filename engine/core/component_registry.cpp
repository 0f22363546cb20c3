/*
 * Keeps one process-wide map from type name to ComponentType and answers lookup, creation and
 * ancestry questions from it. Add fills the map, and Find is the lookup that Create and IsA build
 * on. The map has no lock, so registration must not overlap lookups on other threads.
 */
#include "engine/core/component_registry.h"

#include <map>

#include "engine/core/log.h"

namespace Engine {
namespace {

std::map<std::string, ComponentType, std::less<>>& Types() {
  static std::map<std::string, ComponentType, std::less<>> types;
  return types;
}

}  // namespace

void ComponentRegistry::Add(ComponentType type) {
  auto& types = Types();
  std::string name = type.Name;
  types[name] = std::move(type);  // registering twice keeps the latest
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
  auto& types = Types();
  auto it = types.find(name);
  return it == types.end() ? nullptr : &it->second;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  const ComponentType* type = Find(name);
  if (!type) {
    Log::Error("Unknown component type: " + std::string(name));
    return nullptr;
  }
  return type->Create();
}

bool ComponentRegistry::IsA(std::string_view name, std::string_view baseName) {
  // The comparison comes before the lookup, so a name matches itself even when unregistered. A
  // type that names itself as base ends the chain, and the 64-step limit ends a loop such as A to
  // B to A.
  for (int guard = 0; guard < 64; ++guard) {
    if (name == baseName) return true;
    const ComponentType* type = Find(name);
    if (!type || type->BaseName == name) return false;
    name = type->BaseName;
  }
  return false;
}

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> names;
  for (const auto& [name, type] : Types()) names.push_back(name);
  return names;
}

}  // namespace Engine
