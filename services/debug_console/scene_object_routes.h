#pragma once
// The debug console's route "^/object/list.json$": the names of the scene's
// objects as a JSON array of texts, in the engine's order (each root, then
// its children, depth first). Names are JSON-escaped.
#include "services/debug_console/debug_console.h"

namespace Orrindale::Dev {

class SceneObjectRoutes {
 public:
  static constexpr const char* ListRoute = "^/object/list.json$";
  static void ListSceneObjects(DebugRequestContext& context);
  static void Register();
};

}  // namespace Orrindale::Dev
