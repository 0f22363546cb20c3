#pragma once
// OrrAssetBundles: the content-package service. Once at start-up it seeds an
// empty download cache from the packages shipped with the app, downloads the
// package manifest of this app version and platform, adds up what is not
// cached yet from the bucket listing, asks before a download, loads every
// package (from the cache or the network, side by side, with progress) and
// finally loads the whole "common" package into memory.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/content/content_cache.h"
#include "backend/content/content_manifest.h"
#include "backend/content/content_transport.h"
#include "engine/content/content_package.h"
#include "engine/core/handle.h"
#include "engine/ui/text_label.h"
#include "toolkit/event.h"
#include "toolkit/singleton.h"

namespace Scripts::Orrindale {

class OrrAssetBundles : public Singleton<OrrAssetBundles> {
 public:
  static constexpr std::string_view StaticTypeName = "OrrAssetBundles";
  std::string_view TypeName() const override { return StaticTypeName; }

  static inline std::optional<::Orrindale::ContentManifest> Manifest;
  static inline std::map<std::string, Engine::Content::ContentPackagePtr> Bundles;
  static constexpr std::string_view COMMON_BUNDLE = "common";
  static constexpr double MEGA_BYTE = 1048576;

  // Deployment settings (set on the scene object).
  std::string URL;       // content base URL; Initialize appends "/<app version>/<Platform>"
  std::string Platform;  // platform folder, also the manifest package's name
  Engine::Handle<Engine::SceneObject> loadingBarRoot;
  Engine::Handle<Engine::TextLabel> loadingBarAmount;
  bool DEV = true;  // editor-only switch; nothing reads it on a device

  // The platform side: where shipped packages sit, the cache, the transport.
  std::filesystem::path ShippedContentFolder;  // empty: the app ships no packages
  std::filesystem::path CacheFolder;           // empty: <data folder>/content-cache
  std::shared_ptr<::Orrindale::ContentTransport> Transport;  // empty: the engine's HTTP client
  // A package whose bytes do not match the manifest is fetched again this many times.
  int MaxHashRetries = 2;

  bool Initialized() const { return initialized_; }

  Event<> BundlesLoadSuccess;
  Event<> BundlesLoadFailure;
  Event<bool> ShowingDownloadWindow;

  // What the package service calls above itself; filled by the game's wiring,
  // an empty entry is skipped.
  struct BundleCalls {
    // The loading screen's download progress, 0..1, each frame of a download.
    std::function<void(float)> SetLoadingProgress;
  };
  static BundleCalls& Calls();

  void Initialize();
  ::Orrindale::ContentCache Cache() const;

  struct BundleDownloadProgress {
    std::vector<float> Progress;
    Engine::Handle<Engine::SceneObject> Root;
    Engine::Handle<Engine::TextLabel> Label;
  };

  // Every package loaded so far is dropped (Game::Reload).
  static void UnloadAll();

 private:
  Engine::Routine DownloadRoutine();
  Engine::Routine PackageRoutine(std::string name, std::string hash, size_t index);
  Engine::Routine ProgressRoutine(std::shared_ptr<BundleDownloadProgress> progress);
  void SeedCache();
  void OnLoadSuccess();
  void OnLoadFailure();
  void Fail();

  bool calledInitialize_ = false;
  bool initialized_ = false;
  bool failed_ = false;
  std::shared_ptr<BundleDownloadProgress> progress_;
};

}  // namespace Scripts::Orrindale
