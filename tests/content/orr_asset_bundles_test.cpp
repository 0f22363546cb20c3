// The content-package service against the real local backend on loopback,
// serving what the content build produced (or packages made for the case).
#include "backend/ui/orr_asset_bundles.h"

#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "backend/call_layer/call_layer_hooks.h"
#include "engine/core/application.h"
#include "server/local_server.h"
#include "tests/content/content_test_support.h"
#include "tests/support/test_support.h"

namespace {

using Scripts::Orrindale::OrrAssetBundles;
namespace fs = std::filesystem;

struct PopUp {
  std::string Title, Text, Button, Analytic;
};

// Stands in for the game's user interface. It keeps what the service asks for, so that tests can
// check it after the frames have run.
class RecordingHooks : public Backend::CallLayerHooks {
 public:
  void ShowServerIssuePopUp(bool, const std::string& analyticId, const std::string&) override {
    ServerIssues.push_back(analyticId);
  }
  void ShowPopUp(const std::string& title, const std::string& text, const std::string& button,
                 const std::string& analyticId, std::function<void()> onButton) override {
    // Recorded before the button callback runs, so pop-ups raised from inside that callback come
    // later in the list.
    PopUps.push_back({title, text, button, analyticId});
    // The player confirms the download at once; "Quit" is only recorded.
    if (button == "Download") onButton();
  }
  void QuitApplication() override { ++Quits; }
  void RegisterLoadingBlocker(const std::string& text, std::function<bool()> ready) override {
    // The ready check is stored and not called here. Tests call it after Start to learn whether
    // loading would still be blocked.
    Blockers.emplace_back(text, std::move(ready));
  }
  std::vector<PopUp> PopUps;
  std::vector<std::string> ServerIssues;
  std::vector<std::pair<std::string, std::function<bool()>>> Blockers;
  int Quits = 0;
};

// Forwards to the real HTTP transport; counts, rewrites or damages on the way.
class ProbeTransport : public Orrindale::ContentTransport {
 public:
  std::shared_ptr<Orrindale::ContentTransport> Inner = Orrindale::MakeHttpContentTransport(30);
  std::vector<std::string> Urls;
  std::string ListingPageSize;          // when set, listings come in pages of this many keys
  // The count falls by one per matching request. With {"common", 1} the first reply for a URL
  // ending in "/common" is damaged and the second passes unchanged.
  std::map<std::string, int> DamageFirst;  // package URL suffix -> replies to damage
  void Get(const std::string& url, std::function<void(float)> progress,
           std::function<void(Orrindale::ContentReply)> done) override {
    // Stores the URL as the service asked for it, before any page size is added below.
    Urls.push_back(url);
    std::string sent = url;
    if (!ListingPageSize.empty() && url.find("?list-type=2") != std::string::npos) sent += "&max-keys=" + ListingPageSize;
    // Points at the matching counter. The reply callback only tests it for null and never reads
    // through it, as the count is already lowered when the request is sent.
    int* damage = nullptr;
    for (auto& [suffix, count] : DamageFirst)
      if (url.ends_with("/" + suffix) && count > 0) damage = &count;
    if (damage) --*damage;
    Inner->Get(sent, std::move(progress), [done = std::move(done), damage](Orrindale::ContentReply reply) {
      // Changes one byte in the middle and keeps the length, so comparing sizes would not notice
      // the damage but a hash does. An empty body has no byte to change and is passed on.
      if (damage && !reply.Body.empty()) reply.Body[reply.Body.size() / 2] ^= 0x5a;
      done(std::move(reply));
    });
  }
  // Counts requests that are neither listings nor for the manifest, whose URL ends in the platform
  // name. Repeated requests for one package count separately.
  int PackageRequests() const {
    int n = 0;
    for (const auto& u : Urls)
      if (u.find("?list-type") == std::string::npos && !u.ends_with("/" + Engine::Device::PlatformName())) ++n;
    return n;
  }
};

// Gives each test its own temporary folder, recording hooks and, through Serve, a local server.
// The usual order is MakeContent, Serve, then Start; Start needs a running server because it reads
// its base URL.
class OrrAssetBundlesTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    hooks_ = std::make_shared<RecordingHooks>();
    Backend::InstallHooks(hooks_);
    // The loaded packages are static and outlive a service object, so they are dropped here to
    // keep one test from seeing another's.
    OrrAssetBundles::UnloadAll();
    cache_ = temp_.Path() / "cache";
  }
  void TearDown() override {
    // The scene goes first, so the service object is gone before its packages, hooks and server
    // are taken away.
    Engine::Scene::Clear();
    OrrAssetBundles::UnloadAll();
    // Tests may install handlers that capture their local variables by reference. These must not
    // stay in the static call table once the test has returned.
    OrrAssetBundles::Calls() = {};
    Backend::InstallHooks(nullptr);
    if (server_) server_->Stop();
    EngineTest::TearDown();
  }
  void Serve(const fs::path& contentRoot) {
    if (server_) server_->Stop();
    server_ = std::make_unique<Server::LocalServer>();
    Server::ServerSettings settings;
    settings.ContentFolder = contentRoot.string();
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(server_->Start(settings));
  }
  // One start of the game: a new service object, run until it is ready or has failed.
  OrrAssetBundles* Start(std::shared_ptr<ProbeTransport> transport, const fs::path& shipped = {}) {
    // Clears what lives in memory but leaves the cache folder, so a second Start behaves like
    // restarting the game. Neither showing_ nor failures_ is reset; a test that needs them fresh
    // does that itself.
    Engine::Scene::Clear();
    OrrAssetBundles::UnloadAll();
    hooks_->PopUps.clear();
    hooks_->Blockers.clear();
    auto* bundles = Engine::SceneObject::Create("AssetBundles")->AddComponent<OrrAssetBundles>();
    bundles->URL = server_->BaseUrl() + "/content";
    bundles->Platform = Engine::Device::PlatformName();
    bundles->CacheFolder = cache_;
    bundles->ShippedContentFolder = shipped;
    bundles->Transport = transport;
    bundles->ShowingDownloadWindow += [this](bool shown) { showing_.push_back(shown); };
    bundles->BundlesLoadFailure += [this] { ++failures_; };
    bundles->Initialize();
    // Ends on success, on failure or after 300 frames, so a service that reaches neither state
    // cannot hang the test. A failure count left from an earlier start ends the loop before its
    // first frame.
    for (int i = 0; i < 300 && !bundles->Initialized() && failures_ == 0; ++i) Frames(1);
    // A little extra time, so that what follows directly on success or failure is also recorded
    // before the checks.
    Frames(2);
    return bundles;
  }
  // A file that cannot be opened reads as empty bytes, not as an error.
  static std::vector<uint8_t> Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A content root holding `packages` and a manifest listing them (or `manifestJson`).
  fs::path MakeContent(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& packages,
                       std::string manifestJson = {}) {
    // The counter gives every call its own root, content0, content1 and so on, so one test can
    // serve several without mixing them.
    fs::path root = temp_.Path() / ("content" + std::to_string(contentCount_++));
    fs::path folder = root / Engine::Device::AppVersion() / Engine::Device::PlatformName();
    std::string list = "[";
    for (const auto& [name, bytes] : packages) {
      Write(folder / name, bytes);
      // The list holds just "[" until the first entry is added, so its length tells whether a
      // comma is needed.
      if (list.size() > 1) list += ",";
      // The hash is taken from the bytes just written. A test that wants a mismatch overwrites the
      // package file afterwards.
      list += R"({"Name":")" + name + R"(","Hash":")" + Engine::Content::HashBytes(bytes) + R"(","Dependencies":[]})";
    }
    list += "]";
    if (manifestJson.empty()) manifestJson = ContentTests::ManifestJson(list);
    // The manifest lies beside the packages under the platform's name, so a listing has one key
    // more than there are packages.
    Write(folder / Engine::Device::PlatformName(),
          ContentTests::ManifestPackage(Engine::Device::PlatformName(), manifestJson));
    return root;
  }
  // More padding gives a larger package with other bytes, and so another hash under the same name.
  static std::vector<uint8_t> SmallPackage(const std::string& name, size_t padding = 0) {
    Engine::Content::PackageWriter writer(name);
    writer.AddAsset("Sound", "pad", std::string(padding, 'x'));
    return writer.Serialize();
  }
  // Counts whatever the content build produced, so the expected numbers follow the content and are
  // not written into the tests.
  size_t BuiltPackageCount() {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(ContentTests::BuiltPackagesFolder()))
      if (e.path().filename() != Engine::Device::PlatformName()) ++n;
    return n;
  }

  // Declared first and so destroyed last, after the server that serves files from it.
  TestSupport::TempDir temp_;
  fs::path cache_;
  std::shared_ptr<RecordingHooks> hooks_;
  std::unique_ptr<Server::LocalServer> server_;
  std::vector<bool> showing_;
  int failures_ = 0;
  int contentCount_ = 0;
};

TEST_F(OrrAssetBundlesTest, FreshStartDownloadsEverythingThenTheCacheServesTheNextStart) {
  ASSERT_TRUE(fs::exists(ContentTests::BuiltPackagesFolder() / Engine::Device::PlatformName()))
      << "the content build has not run";
  Serve(ContentTests::BuiltContentRoot());
  std::vector<float> progress;
  OrrAssetBundles::Calls().SetLoadingProgress = [&](float p) { progress.push_back(p); };
  TestSupport::LogCapture log;

  auto transport = std::make_shared<ProbeTransport>();
  OrrAssetBundles* bundles = Start(transport);
  ASSERT_TRUE(bundles->Initialized()) << (log.Errors().empty() ? "" : log.Errors().front());
  const size_t count = BuiltPackageCount();
  EXPECT_EQ(OrrAssetBundles::Bundles.size(), count);
  EXPECT_TRUE(OrrAssetBundles::Bundles.count("common"));
  EXPECT_EQ(transport->PackageRequests(), static_cast<int>(count));
  // Asked first, with the size in MB.
  ASSERT_EQ(hooks_->PopUps.size(), 1u);
  EXPECT_EQ(hooks_->PopUps[0].Title, "Asset Download");
  EXPECT_TRUE(std::regex_match(hooks_->PopUps[0].Text, std::regex(R"(Need to download \d+\.\d\d MB of Assets\. Continue\?)")))
      << hooks_->PopUps[0].Text;
  // One event with true when a download is needed; the cached start below yields a single false
  // instead.
  EXPECT_EQ(showing_, std::vector<bool>{true});
  // Progress rises to 1 and never falls back.
  ASSERT_FALSE(progress.empty());
  // Equal neighbours still count as sorted, so repeated values are allowed and only a drop fails.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 1.f);
  EXPECT_TRUE(log.Contains("AssetBundle cache is empty"));
  EXPECT_TRUE(log.Contains("Successfully downloaded the manifest file"));
  EXPECT_TRUE(log.Contains("Downloaded asset bundle `common`"));
  EXPECT_TRUE(log.Contains("Found common asset bundle. Loading into memory."));
  EXPECT_TRUE(log.Contains(fmt::format("All {0} bundles have been loaded", count)));
  ASSERT_EQ(hooks_->Blockers.size(), 1u);
  EXPECT_EQ(hooks_->Blockers[0].first, "Downloading Assets...");
  EXPECT_TRUE(hooks_->Blockers[0].second());
  // Shows that the packages' contents reached the sprite library, not merely that their bytes were
  // stored.
  EXPECT_TRUE(Engine::SpriteLibrary::FindSprite("Currency_HA"));

  // The next start finds every package in the cache.
  showing_.clear();
  // A new transport starts counting at zero. Start has unloaded the packages from memory, so only
  // the cache on disk can supply them.
  auto second = std::make_shared<ProbeTransport>();
  bundles = Start(second);
  ASSERT_TRUE(bundles->Initialized());
  EXPECT_EQ(second->PackageRequests(), 0);
  EXPECT_TRUE(hooks_->PopUps.empty());
  EXPECT_EQ(showing_, std::vector<bool>{false});
  EXPECT_EQ(OrrAssetBundles::Bundles.size(), count);
  // The capture covers both starts, so neither the downloads nor the cached copies may have failed
  // their hash check.
  EXPECT_FALSE(log.Contains("does not match"));
}

TEST_F(OrrAssetBundlesTest, ACorruptedCachedPackageIsFetchedAgain) {
  auto common = SmallPackage("common", 100);
  auto world = SmallPackage("main-world", 200);
  Serve(MakeContent({{"common", common}, {"main-world", world}}));
  ASSERT_TRUE(Start(std::make_shared<ProbeTransport>())->Initialized());

  // Damage the cached copy of one package.
  fs::path cached = cache_ / "main-world" / Engine::Content::HashBytes(world);
  auto bytes = Read(cached);
  // Flips the last byte without changing the length, which leaves the hash to reveal the damage.
  bytes[bytes.size() - 1] ^= 0xff;
  Write(cached, bytes);

  TestSupport::LogCapture log;
  auto transport = std::make_shared<ProbeTransport>();
  ASSERT_TRUE(Start(transport)->Initialized());
  EXPECT_EQ(transport->PackageRequests(), 1);
  // The package is the last thing requested, after the manifest and the listing.
  EXPECT_TRUE(transport->Urls.back().ends_with("/main-world"));
  EXPECT_TRUE(log.Contains("Cached asset bundle `main-world` does not match its hash"));
  EXPECT_EQ(hooks_->PopUps.size(), 1u);  // its size was counted again
  // The good bytes have replaced the damaged ones at the same path.
  EXPECT_EQ(Read(cached), world);
}

TEST_F(OrrAssetBundlesTest, APackageDamagedInTransitIsRefusedAndFetchedAgain) {
  auto common = SmallPackage("common", 100);
  Serve(MakeContent({{"common", common}}));
  TestSupport::LogCapture log;
  auto transport = std::make_shared<ProbeTransport>();
  // One damaged reply and one good retry make the two requests expected below, and the start still
  // succeeds.
  transport->DamageFirst["common"] = 1;
  ASSERT_TRUE(Start(transport)->Initialized());
  EXPECT_EQ(transport->PackageRequests(), 2);
  EXPECT_TRUE(log.Contains("Asset bundle `common` does not match its manifest hash; downloading it again"));

  // A server that keeps sending other bytes than the manifest names ends in the download error.
  Engine::Scene::Clear();
  auto stale = MakeContent({{"common", common}});
  // The manifest names the hash of the package with padding 100, while the server now sends one
  // with padding 7. That is a well-formed package, so only the hash comparison can refuse it.
  Write(stale / Engine::Device::AppVersion() / Engine::Device::PlatformName() / "common", SmallPackage("common", 7));
  Serve(stale);
  // The first half left a good copy under the very hash this manifest names. With it in place, the
  // service would load that copy and request nothing.
  fs::remove_all(cache_);
  auto again = std::make_shared<ProbeTransport>();
  EXPECT_FALSE(Start(again)->Initialized());
  EXPECT_EQ(failures_, 1);
  // The service gives up after three requests for the same package.
  EXPECT_EQ(again->PackageRequests(), 3);
  EXPECT_TRUE(log.Contains("Failed to load asset bundle `common`. Received error: the bytes do not match the manifest hash"));
  ASSERT_FALSE(hooks_->PopUps.empty());
  EXPECT_EQ(hooks_->PopUps.back().Title, "Download Error");
  EXPECT_EQ(hooks_->PopUps.back().Button, "Quit");
  EXPECT_EQ(hooks_->PopUps.back().Analytic, "asset-bundle-download");
  // Refused bytes leave nothing in the cache, not even the package's folder, so a later start
  // cannot pick them up.
  EXPECT_FALSE(fs::exists(cache_ / "common"));
}

TEST_F(OrrAssetBundlesTest, AManifestNamingAPathIsRefused) {
  // The hash is well formed, so the name is the only reason left for refusing the manifest.
  const std::string hash = Engine::Content::HashBytes(SmallPackage("x"));
  for (const std::string name : {"../x", "/etc/passwd", "..", "a/../../b"}) {
    TestSupport::LogCapture log;
    // Start stops waiting once this is above zero. Without the reset, the second name would get no
    // wait and the count would reach 2.
    failures_ = 0;
    Serve(MakeContent({}, ContentTests::ManifestJson(R"([{"Name":")" + name + R"(","Hash":")" + hash + R"("}])")));
    auto transport = std::make_shared<ProbeTransport>();
    EXPECT_FALSE(Start(transport)->Initialized()) << name;
    EXPECT_EQ(failures_, 1) << name;
    EXPECT_TRUE(log.Contains("Failed to download bundle manifest. Received error: the manifest names an invalid package"))
        << name;
    EXPECT_EQ(transport->Urls.size(), 1u) << name;  // nothing asked for after the manifest
    // Joined to the cache folder, "../x" would land here, beside "cache" in the temporary folder.
    EXPECT_FALSE(fs::exists(temp_.Path() / "x")) << name;
    EXPECT_EQ(hooks_->PopUps.back().Title, "Download Error") << name;
  }
}

TEST_F(OrrAssetBundlesTest, TheSizeCheckFollowsAPagedListingToItsEnd) {
  auto a = SmallPackage("common", 1000), b = SmallPackage("main-world", 2000), c = SmallPackage("main-managers", 3000);
  Serve(MakeContent({{"common", a}, {"main-world", b}, {"main-managers", c}}));
  TestSupport::LogCapture log;
  auto transport = std::make_shared<ProbeTransport>();
  transport->ListingPageSize = "1";
  ASSERT_TRUE(Start(transport)->Initialized());
  // The total covers the three packages and leaves out the manifest, although the listing includes
  // it. Stopping after the first page would give at most one package's size.
  EXPECT_TRUE(log.Contains(fmt::format("TotalBundleSize: {0} bytes", a.size() + b.size() + c.size())));
  int listings = 0;
  for (const auto& u : transport->Urls) listings += u.find("?list-type=2") != std::string::npos;
  EXPECT_EQ(listings, 4);  // four keys (three packages and the manifest), one a page
}

TEST_F(OrrAssetBundlesTest, PromptShowsMegabytesWithTwoDecimals) {
  // One package of exactly 3.5 x 1048576 bytes.
  const size_t target = 3670016;
  // The first build is too large by the package's own overhead, and the second takes that much off
  // the padding. With an overhead of 200 bytes, the padding becomes 3669816 and the file 3670016.
  // The ASSERT below guards the assumption that the overhead does not change with the padding.
  auto package = SmallPackage("common", target);
  package = SmallPackage("common", target - (package.size() - target));
  ASSERT_EQ(package.size(), target);
  Serve(MakeContent({{"common", package}}));
  ASSERT_TRUE(Start(std::make_shared<ProbeTransport>())->Initialized());
  ASSERT_EQ(hooks_->PopUps.size(), 1u);
  // 3670016 / 1048576 is exactly 3.5, so the trailing zero shows that two decimals are printed
  // even when one would do.
  EXPECT_EQ(hooks_->PopUps[0].Text, "Need to download 3.50 MB of Assets. Continue?");
}

TEST_F(OrrAssetBundlesTest, ShippedPackagesSeedAnEmptyCache) {
  ASSERT_TRUE(fs::exists(ContentTests::BuiltPackagesFolder() / Engine::Device::PlatformName()));
  Serve(ContentTests::BuiltContentRoot());
  TestSupport::LogCapture log;
  auto transport = std::make_shared<ProbeTransport>();
  ASSERT_TRUE(Start(transport, ContentTests::BuiltPackagesFolder())->Initialized());
  // The seeded packages match the served manifest, so there is nothing to download and no reason
  // to ask the player.
  EXPECT_EQ(transport->PackageRequests(), 0);
  EXPECT_TRUE(hooks_->PopUps.empty());
  EXPECT_TRUE(log.Contains("Loaded asset bundle `common` into the cache from the shipped content folder"));

  // A missing shipped manifest ends the seeding without a word.
  fs::remove_all(cache_);
  // A second capture is needed, because the first one already holds the seeding message that must
  // be absent here.
  TestSupport::LogCapture quiet;
  ASSERT_TRUE(Start(std::make_shared<ProbeTransport>(), temp_.Path() / "nothing-shipped")->Initialized());
  EXPECT_TRUE(quiet.Errors().empty());
  EXPECT_FALSE(quiet.Contains("into the cache from the shipped content folder"));
  EXPECT_FALSE(quiet.Contains("manifest could not be loaded"));
}

TEST_F(OrrAssetBundlesTest, WithoutCommonTheBlockerNeverClears) {
  // The one package served loads properly, so what keeps the service from being ready is the
  // absence of common and not a failed download.
  Serve(MakeContent({{"main-world", SmallPackage("main-world")}}));
  TestSupport::LogCapture log;
  OrrAssetBundles* bundles = Start(std::make_shared<ProbeTransport>());
  EXPECT_FALSE(bundles->Initialized());
  EXPECT_EQ(OrrAssetBundles::Bundles.size(), 1u);
  EXPECT_TRUE(log.Contains("Failed to find common asset bundle! AssetBundles initialized: false"));
  ASSERT_EQ(hooks_->Blockers.size(), 1u);
  // Start has already run its frames, so this is the lasting answer and not an early one.
  EXPECT_FALSE(hooks_->Blockers[0].second());
}

TEST_F(OrrAssetBundlesTest, AFailedListingEndsInTheDownloadError) {
  Serve(MakeContent({{"common", SmallPackage("common")}}));
  TestSupport::LogCapture log;
  auto transport = std::make_shared<ProbeTransport>();
  // The text goes into the max-keys parameter of the listing request, so the manifest still
  // arrives and only the size check fails.
  transport->ListingPageSize = "oops";  // the server answers 400
  EXPECT_FALSE(Start(transport)->Initialized());
  EXPECT_TRUE(log.Contains("Failed the list request from AWS. Could not check asset bundle sizes. Err: HTTP 400"));
  EXPECT_EQ(hooks_->ServerIssues, std::vector<std::string>{"asset-bundle-network-error"});
  EXPECT_EQ(hooks_->PopUps.back().Title, "Download Error");
  // Without sizes there is nothing to show the player, so no package is requested.
  EXPECT_EQ(transport->PackageRequests(), 0);
}

TEST_F(OrrAssetBundlesTest, InitializingTwiceOnlyWarns) {
  Serve(MakeContent({{"common", SmallPackage("common")}}));
  OrrAssetBundles* bundles = Start(std::make_shared<ProbeTransport>());
  ASSERT_TRUE(bundles->Initialized());
  // Opened after the first start, so the warning can only come from the second call.
  TestSupport::LogCapture log;
  std::string url = bundles->URL;
  bundles->Initialize();
  EXPECT_TRUE(log.Contains("AssetBundles should only be initialized once."));
  // The second call must leave the URL as the first one left it.
  EXPECT_EQ(bundles->URL, url);
}

}  // namespace
