#pragma once
// The engine set up for a screen benchmark: main thread marked, fixed 60 fps
// steps, headless input, the event and tween systems, the given renderer and
// an empty scene. Header-only, so the support library links no engine.
#include <memory>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"

namespace BenchSupport {

inline std::shared_ptr<Engine::HeadlessInput> HeadlessStage(
    std::shared_ptr<Engine::Renderer> renderer = std::make_shared<Engine::NullRenderer>()) {
  Engine::MainThread::MarkCurrent();
  Engine::Application::ClearSystems();
  Engine::AppConfig config;
  config.FixedStep = true;
  config.FixedDeltaSeconds = 1.0f / 60;
  Engine::Application::Configure(config);
  auto input = Engine::Input::UseHeadless();
  Engine::EventSystem::InstallSystem();
  Engine::Tweens::InstallSystem();
  Engine::UiRendering::Install(std::move(renderer));
  Engine::Scene::Clear();
  Engine::Tweens::Clear();
  return input;
}

}  // namespace BenchSupport
