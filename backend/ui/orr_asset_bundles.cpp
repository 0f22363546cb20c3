/*
 * Gets the app's content packages into memory at start-up. Initialize starts DownloadRoutine,
 * which fetches the manifest, works out the download size, asks the player if needed and then
 * starts one PackageRoutine per package beside a ProgressRoutine. The routines meet in shared
 * state: packages report into progress_ and add themselves to Bundles, whose size tells
 * DownloadRoutine when to finish. The outcome travels through the BundlesLoadSuccess and
 * BundlesLoadFailure events, whose handlers here either set initialized_ or stop the routines.
 */
#include "backend/ui/orr_asset_bundles.h"

#include <fstream>
#include <numeric>

#include <fmt/format.h>

#include "backend/analytics/orr_analytics.h"
#include "backend/call_layer/call_layer_hooks.h"
#include "backend/content/bucket_listing.h"
#include "engine/core/data_folder.h"
#include "engine/core/device.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "toolkit/action_extensions.h"

namespace Scripts::Orrindale {
namespace {

using ::Orrindale::ContentCache;
using ::Orrindale::ContentManifest;
using ::Orrindale::ContentReply;

std::string Q(std::string_view name) { return fmt::format("`{}`", name); }

// One request's outcome, shared with its callback so that a routine stopped
// mid-request leaves nothing dangling. The routine holds the shared pointer;
// the predicates it waits on capture only a plain pointer, because g++ 12 may
// destroy a co_await operand's temporaries twice, and a captured shared
// pointer then frees the request while it is still waited on.
struct Pending {
  bool Done = false;
  float Progress = 0;
  ContentReply Reply;
};

std::shared_ptr<Pending> Request(::Orrindale::ContentTransport& transport, const std::string& url,
                                 size_t maxBytes = ::Orrindale::DefaultContentReplyBytes) {
  auto pending = std::make_shared<Pending>();
  transport.Get(
      url, maxBytes, [pending](float p) { pending->Progress = p; },
      [pending](ContentReply reply) {
        // Done is set last, so a routine that sees it true finds the reply already in place.
        pending->Reply = std::move(reply);
        pending->Progress = 1;
        pending->Done = true;
      });
  return pending;
}

bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& out) { return Engine::ReadFileBytes(path, out); }

// The manifest asset of a manifest package.
bool ReadManifestPackage(std::vector<uint8_t> bytes, ContentManifest& manifest, std::string& error) {
  // Two layers are parsed: the package container first, then the manifest asset inside it. Failure
  // in either one returns false.
  Engine::Content::PackageFile file;
  if (!file.Parse(std::move(bytes), error)) return false;
  const auto* entry = file.Find("Manifest", "manifest");
  if (!entry) {
    error = "the manifest package holds no manifest";
    return false;
  }
  return manifest.Parse(file.Bytes(*entry), error);
}

// Letters, digits, "-", "_", ".", "~" and "/" pass through and other bytes become %XX, so "a b/c"
// gives "a%20b/c". Keeping the slash leaves a path prefix readable in the query.
std::string PercentEncode(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') out += static_cast<char>(c);
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

}  // namespace

// Each call makes a new ContentCache over the same folder, so the routines share the files on disk
// and not an object.
ContentCache OrrAssetBundles::Cache() const {
  return ContentCache(CacheFolder.empty() ? Engine::DataFolder::Path() / "content-cache" : CacheFolder);
}

OrrAssetBundles::BundleCalls& OrrAssetBundles::Calls() {
  static BundleCalls calls;
  return calls;
}

void OrrAssetBundles::Initialize() {
  // A second run would append the version and platform to URL again and subscribe the handlers
  // twice.
  if (calledInitialize_) {
    Engine::Log::Warning("AssetBundles should only be initialized once.");
    return;
  }
  calledInitialize_ = true;
  // Both are static and outlive an instance. Leftover bundles would also count toward the total
  // that DownloadRoutine waits for and let it finish early.
  Manifest.reset();
  Bundles.clear();
  while (!URL.empty() && URL.back() == '/') URL.pop_back();  // "http://host/content/" is the same base
  URL = URL + "/" + Engine::Device::AppVersion() + "/" + Platform;
  if (!Transport) Transport = ::Orrindale::MakeHttpContentTransport();
  // Subscribed before the routine starts, so that neither outcome can be fired unheard.
  BundlesLoadSuccess += [this] { OnLoadSuccess(); };
  BundlesLoadFailure += [this] { OnLoadFailure(); };
  Backend::Hooks().RegisterLoadingBlocker("Downloading Assets...", [handle = Engine::Handle<OrrAssetBundles>(this)] {
    // initialized_ is set only by OnLoadSuccess, so after a failure this blocker keeps holding the
    // loading screen and the player is left with the Quit pop-up.
    return handle && handle->Initialized();
  });
  StartRoutine(DownloadRoutine());
}

// Seeding is best effort: a package that cannot be read or stored is logged and skipped, and
// PackageRoutine downloads it later if the manifest asks for it.
void OrrAssetBundles::SeedCache() {
  const std::filesystem::path manifestPath = ShippedContentFolder / Platform;
  std::error_code ec;
  // The error code overload keeps a missing file or an unreadable folder from throwing.
  if (ShippedContentFolder.empty() || !std::filesystem::is_regular_file(manifestPath, ec)) return;
  std::vector<uint8_t> bytes;
  ContentManifest shipped;
  std::string error;
  if (!ReadFile(manifestPath, bytes) || !ReadManifestPackage(std::move(bytes), shipped, error)) {
    Engine::Log::Error("Could not load the asset bundle manifest from the shipped content folder. " + error);
    return;
  }
  ContentCache cache = Cache();
  for (const auto& entry : shipped.Packages()) {
    std::vector<uint8_t> package;
    // Names were checked when the shipped manifest was read, so this stays inside the folder.
    if (!ReadFile(ShippedContentFolder / entry.Name, package) || package.empty()) {
      Engine::Log::Error("Loading asset bundle " + Q(entry.Name) +
                         " from the shipped content folder yielded no content");
      continue;
    }
    if (!cache.Store(entry.Name, entry.Hash, package, error)) {
      Engine::Log::Error("Failed to load asset bundle " + Q(entry.Name) +
                         " from the shipped content folder. Received error: " + error);
      continue;
    }
    Engine::Log::Info("Loaded asset bundle " + Q(entry.Name) + " into the cache from the shipped content folder");
  }
}

Engine::Routine OrrAssetBundles::DownloadRoutine() {
  ContentCache cache = Cache();
  // 1. An empty cache starts from what the app ships.
  if (cache.OccupiedBytes() == 0) {
    Engine::Log::Debug("AssetBundle cache is empty. Priming it from the shipped content folder.");
    // Seeded packages are not taken as current: the lookups below go by the name and hash of the
    // downloaded manifest, so an outdated shipped copy is still replaced from the network.
    SeedCache();
    Engine::Log::Debug(fmt::format("AssetBundle cache size is now {0} bytes", cache.OccupiedBytes()));
  }

  // 2. The manifest of this version and platform.
  Engine::Log::Debug("Downloading manifest file");
  auto manifestRequest = Request(*Transport, URL + "/" + Platform);
  co_await Engine::Wait::Until([request = manifestRequest.get()] { return request->Done; });
  if (!manifestRequest->Reply.Ok()) {
    Engine::Log::Error("Failed to download bundle manifest. Received error: " + manifestRequest->Reply.Error);
    ActionExtensions::SafeFire(BundlesLoadFailure);
    co_return;
  }
  {
    ContentManifest manifest;
    std::string error;
    const std::string& body = manifestRequest->Reply.Body;
    if (!ReadManifestPackage(std::vector<uint8_t>(body.begin(), body.end()), manifest, error)) {
      // A manifest naming "../x" or "/etc/passwd" ends here, before any path is built.
      Engine::Log::Error("Failed to download bundle manifest. Received error: " + error);
      ActionExtensions::SafeFire(BundlesLoadFailure);
      co_return;
    }
    // Published only after a successful parse; the steps below dereference Manifest without
    // testing it.
    Manifest = std::move(manifest);
  }
  Engine::Log::Debug("Successfully downloaded the manifest file");

  // 3. Size check: list everything under this version and platform.
  const auto schemeEnd = URL.find("://");
  const auto pathStart = schemeEnd == std::string::npos ? std::string::npos : URL.find('/', schemeEnd + 3);
  const std::string root = pathStart == std::string::npos ? URL : URL.substr(0, pathStart);
  const std::string prefix = pathStart == std::string::npos ? std::string() : URL.substr(pathStart + 1);
  std::vector<::Orrindale::BucketItem> contents;
  std::string continuation;
  // The page limit ends the loop even if the server keeps handing out continuation tokens.
  for (int page = 0; page < 1000; ++page) {
    // "host?query" and "host/?query" name the same request; the explicit "/" keeps URL splitting simple.
    std::string url = root + "/?list-type=2&prefix=" + PercentEncode(prefix);
    // The token is opaque text and may hold characters such as "+" or "=" that have a meaning in a
    // query, so it is encoded.
    if (!continuation.empty()) url += "&continuation-token=" + PercentEncode(continuation);
    auto listRequest = Request(*Transport, url);
    co_await Engine::Wait::Until([request = listRequest.get()] { return request->Done; });
    ::Orrindale::ListBucketResult listing;
    std::string error = listRequest->Reply.Error;
    // Parsing is tried only on a good reply, so a transport failure keeps its own error text for
    // the log.
    bool ok = listRequest->Reply.Ok() && ::Orrindale::ParseListBucketResult(listRequest->Reply.Body, listing, error);
    if (!ok) {
      Engine::Log::Error("Failed the list request from AWS. Could not check asset bundle sizes. Err: " + error);
      Backend::Hooks().ShowServerIssuePopUp(true, "asset-bundle-network-error",
                                            "Failed from AWS. Could not check asset bundle sizes.");
      ::Orrindale::OrrAnalytics::SendEvent("asset_bundles_failed");
      ActionExtensions::SafeFire(BundlesLoadFailure);
      co_return;
    }
    contents.insert(contents.end(), listing.Contents.begin(), listing.Contents.end());
    // A long listing comes in pages; every page counts toward the size.
    if (!listing.IsTruncated || listing.NextContinuationToken.empty()) break;
    continuation = listing.NextContinuationToken;
  }
  const int64_t total = ::Orrindale::BundleSizeToDownload(
      contents, *Manifest, Platform,
      [&cache](const std::string& name, const std::string& hash) { return cache.IsVersionCached(name, hash); },
      [](const std::string& line) { Engine::Log::Debug(line); });
  Engine::Log::Debug(fmt::format("TotalBundleSize: {0} bytes, {1}", total, total / MEGA_BYTE));

  // 4. Ask before downloading anything.
  bool prompted = false;
  // With nothing to download the question is skipped, and ShowingDownloadWindow then fires with
  // false.
  if (total >= 1) {
    // The flag is shared with the button's callback, which may still exist after this routine has
    // been stopped.
    auto pressed = std::make_shared<bool>(false);
    // The size is shown in units of 1048576 bytes: a total of 5242880 reads "5.00 MB".
    Backend::Hooks().ShowPopUp("Asset Download",
                               fmt::format("Need to download {0:.2f} MB of Assets. Continue?", total / MEGA_BYTE),
                               "Download", "", [pressed] {
                                 Backend::Hooks().HidePopUp();
                                 *pressed = true;
                               });
    co_await Engine::Wait::Until([flag = pressed.get()] { return *flag; });
    prompted = true;
  }
  // 5.
  ActionExtensions::SafeFire(ShowingDownloadWindow, prompted);

  // 6. Every package at once.
  const std::vector<std::string> packages = Manifest->GetAllAssetBundles();
  progress_ = std::make_shared<BundleDownloadProgress>();
  // Sized before ProgressRoutine starts, since an empty list counts as finished there. Slot i
  // belongs to the package at index i.
  progress_->Progress.assign(packages.size(), 0.f);
  progress_->Root = loadingBarRoot;
  progress_->Label = loadingBarAmount;
  StartRoutine(ProgressRoutine(progress_));
  for (size_t i = 0; i < packages.size(); ++i) {
    // Dependencies are only written to the log; they do not order the downloads.
    const auto dependencies = Manifest->GetAllDependencies(packages[i]);
    std::string joined;
    for (size_t d = 0; d < dependencies.size(); ++d) joined += (d ? "," : "") + dependencies[d];
    Engine::Log::Debug("Checking dependencies for bundle " + packages[i] + ": [" + joined + "]");
    StartRoutine(PackageRoutine(packages[i], Manifest->GetAssetBundleHash(packages[i]), i));
  }

  // 7.
  co_await Engine::Wait::Until([count = packages.size()] { return Bundles.size() >= count; });
  Engine::Log::Debug(fmt::format("All {0} bundles have been loaded", Bundles.size()));
  Engine::Log::Debug(fmt::format("AssetBundle cache size is now {0} bytes", cache.OccupiedBytes()));
  ActionExtensions::SafeFire(BundlesLoadSuccess);
}

// Loads one package, from the cache if the name and hash are there, else from the network.
// Parameters are taken by value because the coroutine outlives the loop that started it.
Engine::Routine OrrAssetBundles::PackageRoutine(std::string name, std::string hash, size_t index) {
  ContentCache cache = Cache();
  std::vector<uint8_t> bytes;
  if (!cache.Load(name, hash, bytes)) {
    Engine::Log::Debug("Downloading bundle file " + Q(name));
    // Only a refused Store leads to another round; a failed request gives up at once. With
    // MaxHashRetries at 2, attempts 0, 1 and 2 make three downloads at most.
    for (int attempt = 0;; ++attempt) {
      // A package is exactly the size its manifest entry gives.
      const auto* entry = Manifest ? Manifest->Find(name) : nullptr;
      // The cap bounds the reply to the manifest's size; an entry without a positive size gets the
      // general limit for unsized packages.
      const size_t cap = entry && entry->Size > 0 ? static_cast<size_t>(entry->Size) : ::Orrindale::UnsizedPackageBytes;
      auto request = Request(*Transport, URL + "/" + name, cap);
      auto progress = progress_;
      while (!request->Done) {
        // Polled once per frame, so the bar moves while the request runs. A retry makes a new
        // request, whose progress starts again from 0.
        if (progress && index < progress->Progress.size()) progress->Progress[index] = request->Progress;
        co_await Engine::Wait::NextFrame();
      }
      if (!request->Reply.Ok()) {
        Engine::Log::Error("Failed to load asset bundle " + Q(name) + ". Received error: " + request->Reply.Error);
        ActionExtensions::SafeFire(BundlesLoadFailure);
        co_return;
      }
      bytes.assign(request->Reply.Body.begin(), request->Reply.Body.end());
      std::string error;
      // Store doubles as the integrity check: success means the bytes were accepted under this
      // hash, and they go on to be parsed below.
      if (cache.Store(name, hash, bytes, error)) break;
      // Damaged on the way (or a stale copy on the server): never load it, ask again.
      if (attempt >= MaxHashRetries) {
        Engine::Log::Error("Failed to load asset bundle " + Q(name) + ". Received error: " + error);
        ActionExtensions::SafeFire(BundlesLoadFailure);
        co_return;
      }
      Engine::Log::Warning("Asset bundle " + Q(name) + " does not match its manifest hash; downloading it again");
    }
  }
  std::string error;
  auto package = Engine::Content::ContentPackage::FromBytes(std::move(bytes), error);
  // The name inside the package must match the one asked for, or its content would be registered
  // under the wrong key.
  if (!package || package->Name() != name) {
    Engine::Log::Error("Failed to get content for asset bundle " + Q(name));
    ActionExtensions::SafeFire(BundlesLoadFailure);
    co_return;
  }
  // A package from the cache never went through the download loop, so its slot is filled here;
  // otherwise the mean would never reach 1.
  if (progress_ && index < progress_->Progress.size()) progress_->Progress[index] = 1;
  // Registered first, because the next line moves the pointer away. That line also raises the
  // count DownloadRoutine is waiting for.
  Engine::Content::LoadedPackages::Add(package);
  Bundles[name] = std::move(package);
  Engine::Log::Debug("Downloaded asset bundle " + Q(name));
}

// Shows the plain mean of the slots, so a small package weighs as much as a large one: 1, 0.5, 0
// and 0.5 give "Loading 50.00 %". The routine holds its own reference to the progress data and
// ends after showing a mean of 1 once.
Engine::Routine OrrAssetBundles::ProgressRoutine(std::shared_ptr<BundleDownloadProgress> progress) {
  while (true) {
    const auto& values = progress->Progress;
    float mean = values.empty() ? 1.f
                                : std::accumulate(values.begin(), values.end(), 0.f) / static_cast<float>(values.size());
    if (Calls().SetLoadingProgress) Calls().SetLoadingProgress(mean >= 1 ? 1.f : mean);
    // Label and root are looked up again on each pass, because the screen may have been destroyed
    // since the last frame.
    if (auto* label = progress->Label.Get())
      label->SetText(mean >= 1 ? std::string("Done!") : fmt::format("Loading {:.2f} %", mean * 100));
    if (auto* root = progress->Root.Get()) root->SetActive(true);
    if (mean >= 1) co_return;
    co_await Engine::Wait::NextFrame();
  }
}

// Having loaded the packages is not enough: without the common one initialized_ stays false, and
// the loading blocker stays with it.
void OrrAssetBundles::OnLoadSuccess() {
  auto it = Bundles.find(std::string(COMMON_BUNDLE));
  if (it == Bundles.end()) {
    Engine::Log::Error("Failed to find common asset bundle! AssetBundles initialized: false");
    return;
  }
  Engine::Log::Debug("Found common asset bundle. Loading into memory.");
  it->second->LoadAllAssets();
  // Set after LoadAllAssets, so whatever waits for Initialized() finds the common assets in
  // memory.
  initialized_ = true;
}

void OrrAssetBundles::OnLoadFailure() {
  if (failed_) return;  // several downloads may fail in one frame; one message is enough
  failed_ = true;
  // Ends the remaining downloads together with the waiting DownloadRoutine, so success cannot be
  // fired after a failure.
  StopAllRoutines();
  Backend::Hooks().ShowPopUp("Download Error", "Could not download asset bundle. Please restart and try again.",
                             "Quit", "asset-bundle-download", [] { Backend::Hooks().QuitApplication(); });
}

// Clears static state only: an existing instance keeps its calledInitialize_ and initialized_
// flags, so calling Initialize on it again just logs the warning.
void OrrAssetBundles::UnloadAll() {
  Bundles.clear();
  Manifest.reset();
  Engine::Content::LoadedPackages::UnloadAll();
}

}  // namespace Scripts::Orrindale
