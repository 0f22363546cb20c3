#include "gallery/gallery_app.h"

#include <memory>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "engine/render/window_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "gallery/widget_gallery.h"
#include "engine/ui/input.h"
#include "engine/ui/register_ui_components.h"

namespace Engine::Gallery {

int Run(bool headless, int64_t frames) {
  AppConfig config;
  config.FixedStep = headless;
  config.TargetFrameRate = headless ? 60 : 0;  // the window waits for vsync instead
  Application::Configure(config);
  RegisterUiComponents();
  std::shared_ptr<Renderer> renderer;
  std::shared_ptr<SoftwareRenderer> picture;
  if (!headless) renderer = WindowRenderer::Open("Vidhouse widget gallery", 540, 960);
  if (!renderer) {
    if (!headless) Log::Warning("No window; rendering the gallery headless");
    headless = true;
    picture = std::make_shared<SoftwareRenderer>();
    renderer = picture;
  }
  EventSystem::InstallSystem();
  Application::AddSystem(FramePhase::Input, [](float) {
    if (Input::GetKeyDown(Key::Escape)) Application::Quit();
  });
  Tweens::InstallSystem();
  UiRendering::Install(renderer);
  Build();

  if (frames >= 0) Application::RunFrames(frames);
  else if (headless) Application::RunFrames(1);
  else Application::Run();

  int rc = 0;
  // A scripted window run (--frames) keeps its last picture too, for checking the window path.
  if (auto* window = dynamic_cast<WindowRenderer*>(renderer.get()); window && frames >= 0)
    rc = window->Picture().SavePng("vidhouse-gallery.png") ? 0 : 1;
  if (picture) {
    const char* path = "vidhouse-gallery.png";
    if (picture->SavePng(path)) Log::Info(std::string("Gallery saved to ") + path);
    else rc = 1;
  }
  Scene::Clear();
  Application::ClearSystems();
  return rc;
}

}  // namespace Engine::Gallery
