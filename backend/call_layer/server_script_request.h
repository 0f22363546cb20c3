#pragma once
// The backend's run-script request: a function name, the argument record and
// the revision and play-stream options. The HTTP transport uses it only for
// the name and the argument record.
#include <optional>
#include <string>

#include "engine/fields/fields.h"

namespace Backend {

template <class Args>
struct ServerScriptRequest {
  std::string FunctionName;
  Args FunctionParameter{};
  std::optional<int> SpecificRevision;
  std::optional<bool> GeneratePlayStreamEvent;
};

// The entity form adds the entity key, which the layer fills from the login.
struct EntityKey {
  std::string Id;
  std::string Type;

  VH_FIELDS(EntityKey, Id, Type)
};

template <class Args>
struct EntityScriptRequest : ServerScriptRequest<Args> {
  EntityKey Entity;
};

}  // namespace Backend
