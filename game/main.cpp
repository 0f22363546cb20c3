// Vidhouse entry point: parses the command line and runs the app loop.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/application.h"
#include "engine/core/data_folder.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/player_prefs.h"
#include "engine/core/scene.h"

namespace {

struct Options {
  bool Headless = false;
  long long Frames = -1;
  std::string DataDir;
};

void PrintHelp() {
  std::puts(
      "Usage: vidhouse [options]\n"
      "  --headless         run without a window\n"
      "  --frames N         run N frames, then exit\n"
      "  --data-dir PATH    keep preferences, caches and the local backend's data in PATH\n"
      "  --help             this text");
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto next = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vidhouse: %s needs a value\n", what);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      PrintHelp();
      std::exit(0);
    } else if (a == "--headless") {
      o.Headless = true;
    } else if (a == "--frames") {
      const char* v = next("--frames");
      if (!v) return false;
      char* end = nullptr;
      o.Frames = std::strtoll(v, &end, 10);
      if (!end || *end || o.Frames < 0) {
        std::fprintf(stderr, "vidhouse: --frames takes a whole number\n");
        return false;
      }
    } else if (a == "--data-dir") {
      const char* v = next("--data-dir");
      if (!v) return false;
      o.DataDir = v;
    } else {
      std::fprintf(stderr, "vidhouse: unknown option %s (see --help)\n", argv[i]);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) return 2;

  Engine::MainThread::MarkCurrent();
  if (!options.DataDir.empty()) Engine::DataFolder::SetPath(options.DataDir);
  Engine::PlayerPrefs::Open();

  Engine::AppConfig config;
  config.FixedStep = options.Headless;
  Engine::Application::Configure(config);
  Engine::Scene::RegisterLoader("Main", [] { Engine::SceneObject::Create("Game"); });
  Engine::Scene::LoadImmediate("Main");

  if (options.Frames >= 0) {
    Engine::Application::RunFrames(options.Frames);
  } else if (options.Headless) {
    Engine::Log::Error("Headless runs need --frames N");
    return 2;
  } else {
    Engine::Application::Run();
  }
  Engine::Application::Quit();
  Engine::Scene::Clear();
  Engine::PlayerPrefs::Close();
  Engine::Log::Info("Vidhouse ran " + std::to_string(options.Frames) + " frames");
  return 0;
}
