/*
 * Keeps the one hooks object that callers reach through Hooks(), and defines the defaults that
 * quit the application or log an ungranted reward.
 */
#include "backend/call_layer/call_layer_hooks.h"

#include "engine/core/application.h"
#include "engine/core/log.h"

namespace Backend {
namespace {

// Built on first use, so Hooks() has defaults to return before anything is installed.
std::shared_ptr<CallLayerHooks>& Installed() {
  static std::shared_ptr<CallLayerHooks> hooks = std::make_shared<CallLayerHooks>();
  return hooks;
}

}  // namespace

void CallLayerHooks::QuitApplication() { Engine::Application::Quit(); }

CallLayerHooks& Hooks() { return *Installed(); }

// Drops the previous object, so a reference taken from Hooks() earlier must not be used
// afterwards.
void InstallHooks(std::shared_ptr<CallLayerHooks> hooks) {
  Installed() = hooks ? std::move(hooks) : std::make_shared<CallLayerHooks>();
}

}  // namespace Backend

namespace Backend {

void CallLayerHooks::LocalGrantItemInstancesToPlayer(const std::vector<ItemInstance>& items, const std::string& source,
                                                     int /*flags*/, std::function<void()> /*done*/) {
  Engine::Log::Error("No reward service: " + std::to_string(items.size()) + " item instances from " + source +
                     " were not granted");
}

}  // namespace Backend
