/*
 * Starts the engine for the gallery, runs it and takes it down again. Run first settles on a
 * renderer, a window or a software picture, then installs the event, input, tween and drawing
 * systems. It builds the widget page or, given a content folder, the skeleton page from the
 * package that LoadCommonPackage registers. Once the frames have run, the last picture may be
 * saved, and a failed save becomes the exit code.
 */
#include "gallery/gallery_app.h"

#include <memory>

#include "engine/content/content_package.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "engine/render/skeleton_gallery.h"
#include "engine/render/software_renderer.h"
#include "engine/render/window_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "gallery/widget_gallery.h"
#include "engine/ui/input.h"
#include "engine/ui/register_ui_components.h"

namespace Engine::Gallery {

namespace {

// The newest "common" package under <content>/<version>/<platform>/.
bool LoadCommonPackage(const std::filesystem::path& content) {
  // With an error code, a folder that cannot be opened gives an empty loop instead of an
  // exception, so a wrong path ends at the error logged below.
  std::error_code ec;
  for (const auto& version : std::filesystem::directory_iterator(content, ec)) {
    for (const auto& platform : std::filesystem::directory_iterator(version.path(), ec)) {
      const auto file = platform.path() / "common";
      if (!std::filesystem::is_regular_file(file, ec)) continue;
      std::string error;
      auto package = Content::ContentPackage::FromFile(file, error);
      if (!package) {
        Log::Error("The skeleton gallery could not read " + file.string() + ": " + error);
        return false;
      }
      Content::LoadedPackages::Add(package);
      return true;
    }
  }
  Log::Error("No built \"common\" package under " + content.string() + " (build the content first)");
  return false;
}

}  // namespace

int Run(bool headless, int64_t frames, const std::filesystem::path& skeletonContent) {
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
    // Also set when the window failed to open, so that a negative frame count runs one frame
    // instead of looping without a window to close.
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
  if (skeletonContent.empty()) {
    Build();
  } else if (!LoadCommonPackage(skeletonContent) || !SkeletonGallery::Build()) {
    Application::ClearSystems();
    return 1;
  }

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
  // The scene goes before the packages, whose assets its objects may still use.
  Scene::Clear();
  Content::LoadedPackages::UnloadAll();
  Application::ClearSystems();
  return rc;
}

}  // namespace Engine::Gallery
