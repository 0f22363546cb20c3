#pragma once
// Wiring of the outside services and diagnostics: analytics, the network
// log, notifications, SDK start-up, the support mail and the developer aids.
namespace Engine {
class SceneObject;
}
namespace Server {
class LogCollector;
}

namespace Vidhouse {

// Called from WireServices(); safe to call again.
void WireOutsideServices();
// Adds this wiring's app-lifetime services to scene "Main" (before the game object).
void AddOutsideServices(Engine::SceneObject* services);
// The collector this process runs for the network log; nullptr when the log
// goes to an outside one (or none could start).
Server::LogCollector* InProcessLogCollector();

}  // namespace Vidhouse
