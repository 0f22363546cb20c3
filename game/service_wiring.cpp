/*
 * Joins the game's modules by filling the callback tables and hook objects they expose, so that
 * the backend, save game and overlays can reach the game without depending on it. WireServices is
 * the single entry: it installs the call layer's hooks and the backend half of the save calls,
 * then runs the wiring here and in the neighbouring wiring sources. Calls later travel from a
 * module through its hook to whichever singleton is alive at that moment. When that singleton is
 * missing, the state queries answer false or an empty value instead of failing.
 */
#include "game/service_wiring.h"

#include <memory>

#include "backend/analytics/orr_analytics.h"
#include "backend/backend_client.h"
#include "backend/call_layer/backend_wrappers.h"
#include "backend/call_layer/call_layer_hooks.h"
#include "backend/config/backend_calls.h"
#include "backend/config/config.h"
#include "backend/game_settings.h"
#include "backend/login/backend_login.h"
#include "backend/notifications/orr_notifications.h"
#include "backend/save_game.h"
#include "backend/ui/orr_asset_bundles.h"
#include "core/catalog.h"
#include "core/economy.h"
#include "core/gacha.h"
#include "core/game.h"
#include "core/loading_blockers.h"
#include "core/neighbour_services.h"
#include "core/prestige.h"
#include "core/worlds.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/content/content_package.h"
#include "engine/tween/tween.h"
#include "engine/ui/sprite.h"
#include "game/items_wiring.h"
#include "game/loading_progress_wiring.h"
#include "game/presentation_wiring.h"
#include "game/prestige_screens_wiring.h"
#include "game/production_wiring.h"
#include "game/outside_services_wiring.h"
#include "game/run_wiring.h"
#include "game/screens_shell_wiring.h"
#include "game/cut_scenes_wiring.h"
#include "game/vidling_details_wiring.h"
#include "game/vidlings_list_wiring.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/overlays/loading_screen.h"
#include "screens/overlays/overlay_screen_services.h"

namespace Vidhouse {
namespace {

using Json = nlohmann::json;
using Scripts::UI::AlertsCanvas;

// The call layer writes "no analytics id" as an empty string while the alerts take an optional, so
// empty text becomes nullopt here.
std::optional<std::string> OptionalText(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// The call layer's view of the rest of the game.
class GameCallLayerHooks final : public Backend::CallLayerHooks {
 public:
  void ShowServerIssuePopUp(bool shouldReload, const std::string& analyticId,
                            const std::string& additionalInfo) override {
    AlertsCanvas::ShowServerIssuePopUp(shouldReload, OptionalText(analyticId), additionalInfo);
  }
  void ShowPopUp(const std::string& title, const std::string& text, const std::string& buttonText,
                 const std::string& analyticId, std::function<void()> onButton) override {
    AlertsCanvas::ShowPopUp(title, text, buttonText, OptionalText(analyticId), std::move(onButton));
  }
  void ShowPopUpWithReport(const std::string& title, const std::string& text, const std::string& buttonText,
                           const std::string& analyticId, std::function<void()> onButton) override {
    AlertsCanvas::ShowPopUpWithReport(title, text, buttonText, OptionalText(analyticId), std::move(onButton));
  }
  void HidePopUp() override { AlertsCanvas::HidePopUp(); }
  void ReloadGame() override {
    if (auto* game = Scripts::Game::Instance()) game->Reload();
  }
  void QuitApplication() override { Engine::Application::Quit(); }
  // Without a save game nothing can be saving, so the answer is false.
  bool IsSaving() const override {
    const auto* save = Scripts::SaveGame::Instance();
    return save && save->IsSaving;
  }
  // Gathers a snapshot from two sources: the ids from the active world's config, then the
  // character and prestige from the global save data. Parts whose source is missing keep the
  // defaults of ActiveWorldInfo.
  Backend::ActiveWorldInfo ActiveWorld() const override {
    Backend::ActiveWorldInfo info;
    info.HasActiveWorldData = Scripts::SaveGame::ActiveWorldData != nullptr;
    const auto* worlds = Scripts::Worlds::Instance();
    if (worlds && worlds->ActiveWorldConfig) {
      info.Id = worlds->ActiveWorldConfig->Id;
      info.ConfigId = worlds->ActiveWorldConfig->ConfigId;
      info.CatalogId = worlds->ActiveWorldConfig->CatalogId;
    }
    // The ids have to be filled in first, because both lookups below use info.Id as their key.
    if (Scripts::SaveGame::GlobalData) {
      const auto& global = *Scripts::SaveGame::GlobalData;
      if (auto it = global.WorldToCharacterId.find(info.Id); it != global.WorldToCharacterId.end())
        info.CharacterId = it->second;
      auto count = global.WorldIdToPrestigeCount.find(info.Id);
      // A world with no entry has not been prestiged: a stored count of 3 gives 3, a missing entry
      // gives 0. Using find keeps the lookup from adding entries to the save data.
      info.Prestige = count == global.WorldIdToPrestigeCount.end() ? 0 : count->second;
    }
    return info;
  }
  // The values come from SettingsOrDefaults, so they are filled even before the settings service
  // exists. Callers that need to know whether the service is there and ready must look at Exists
  // and Initialized.
  Backend::CallLayerSettings Settings() const override {
    Backend::CallLayerSettings s;
    const auto* service = Scripts::GameSettings::Instance();
    s.Exists = service != nullptr;
    s.Initialized = service && service->Initialized;
    const auto& settings = Scripts::GameSettings::SettingsOrDefaults();
    s.AzureURL = settings.AzureURL;
    s.MainCatalogVersion = settings.MainCatalogVersion;
    s.GeneratePlayStreamEvent = settings.GeneratePlayStreamEvent;
    s.CloudScriptVersion = settings.CloudScriptVersion;
    // An unset bucket name reaches the call layer as an empty string.
    s.BucketName = settings.BucketName.value_or(std::string());
    s.MainWorldId = settings.MainWorldId;
    return s;
  }
  void SendAnalyticsEvent(const std::string& name, const std::map<std::string, std::string>& params) override {
    Orrindale::OrrAnalytics::SendEvent(name, params);
  }
  // The economy is asked only when a world is active; otherwise the currency is empty.
  std::string ActiveWorldCurrency() const override {
    const auto* worlds = Scripts::Worlds::Instance();
    return worlds && worlds->ActiveWorldConfig ? Scripts::Economy::ActiveWorldCurrency() : std::string();
  }
  std::string PushToken() const override {
    const auto* notifications = Orrindale::OrrNotifications::Instance();
    return notifications ? notifications->PushToken : std::string();
  }
  void RegisterLoadingBlocker(const std::string& text, std::function<bool()> ready) override {
    Scripts::LoadingBlockers::RegisterLoader(text, std::move(ready));
  }
  bool CatalogHasItem(const std::string& itemId) const override {
    const auto* catalog = Scripts::Catalog::Instance();
    return catalog && catalog->Has(itemId);
  }
  void LocalGrantItemInstancesToPlayer(const std::vector<Backend::ItemInstance>& items, const std::string& source,
                                       int flags, std::function<void()> done) override {
    auto* gacha = Scripts::Gacha::Instance();
    // Before the gacha service exists the grant goes to the base class version, which also
    // receives the done callback.
    if (!gacha) {
      Backend::CallLayerHooks::LocalGrantItemInstancesToPlayer(items, source, flags, std::move(done));
      return;
    }
    // The list passed in is const, so the gacha service gets a local copy and the caller's list
    // stays as it was.
    std::vector<Backend::ItemInstance> instances = items;
    gacha->LocalGrantItemInstancesToPlayer(instances, {}, source, Scripts::PurchaseDisplayFlags::FromBits(flags), true,
                                           std::move(done));
  }
};

// The game-state half of the save game's calls; the backend half comes from
// InstallConfigAndSaveBackendCalls().
void WireSaveGame() {
  auto& calls = Scripts::SaveGame::Calls();
  // Before the config service exists the list is empty, which looks the same as a config without
  // worlds.
  calls.ConfigWorldIds = [] {
    std::vector<std::string> ids;
    if (const auto* config = Scripts::Configs::Config::Instance())
      for (const auto& row : config->Worlds) ids.push_back(row.Id);
    return ids;
  };
  calls.GameReady = [] {
    const auto* game = Scripts::Game::Instance();
    return game && game->GameReady;
  };
  calls.ActiveWorldExists = [] {
    const auto* worlds = Scripts::Worlds::Instance();
    return worlds && worlds->ActiveWorld;
  };
  // Stricter than ActiveWorldExists: the world has to exist and also report itself ready.
  calls.ActiveWorldReady = [] {
    const auto* worlds = Scripts::Worlds::Instance();
    return worlds && worlds->ActiveWorld && worlds->ActiveWorld->Ready;
  };
  // The worlds write their state into the record first and the queued currency is added after
  // that. In the other order OnBeforeSave could overwrite the added amount.
  calls.BeforeSave = [](Scripts::WorldData& record) {
    Scripts::Worlds::OnBeforeSave(record);
    // Soft currency still waiting for its spray is the player's already.
    const auto* gacha = Scripts::Gacha::Instance();
    const auto* worlds = Scripts::Worlds::Instance();
    // The queue is asked by the active world's currency, so without an active world config nothing
    // is added.
    if (gacha && worlds && worlds->ActiveWorldConfig) {
      // With 25 queued, a record holding 100 current and 400 total is saved as 125 and 425. Both
      // fields grow, since the queued amount is earned as well as owned.
      const double queued = gacha->QueuedAmount(Scripts::Economy::ActiveWorldCurrency());
      record.Currency += queued;
      record.TotalCurrency += queued;
    }
  };
  calls.FlushTelemetryEvents = [] { Orrindale::OrrAnalytics::FlushTelemetryEvents(); };
}

void WireOverlays() {
  AlertsCanvas::Hooks.Reload = [] {
    if (auto* game = Scripts::Game::Instance()) game->Reload();
  };
  // The loading screen reads the game through these callbacks each time it asks, so it follows
  // changes without being told. Before the services exist the flags are false and the version text
  // is empty.
  auto& state = Scripts::UI::LoadingScreen::Game;
  state.FinishedEverything = [] {
    const auto* game = Scripts::Game::Instance();
    return game && game->FinishedEverything;
  };
  state.PrestigeInProgress = [] {
    const auto* prestige = Scripts::Prestige::Instance();
    return prestige && prestige->PrestigeInProgress;
  };
  state.WorldLoading = [] {
    const auto* worlds = Scripts::Worlds::Instance();
    return worlds && worlds->WorldLoading;
  };
  state.VersionText = [] {
    const auto* config = Scripts::Configs::Config::Instance();
    return config ? config->Version() : std::string();
  };
  // Ownership of the overlay services passes to Neighbours.
  Scripts::Neighbours::Install(std::make_unique<Scripts::UI::OverlayScreenServices>());
}

void WireGame() {
  auto& hooks = Scripts::Game::Calls();
  // Initialize runs when the game calls this hook, not during the wiring. By then BuildMain has
  // given the component its address and platform.
  hooks.InitializeContentPackages = [] {
    if (auto* bundles = Scripts::Orrindale::OrrAssetBundles::Instance()) bundles->Initialize();
  };
  hooks.UnloadContentPackages = [] { Scripts::Orrindale::OrrAssetBundles::UnloadAll(); };
  // Just a log line for now: WireSupportMail replaces this hook later in WireServices. Moving
  // WireGame behind WireOutsideServices would bring the log line back and links would no longer
  // open.
  hooks.OpenUrl = [](const std::string& url) { Engine::Log::Info("Open URL: " + url); };
  // Rich text asks for sprite atlases by name; they live in whichever content package is loaded.
  Engine::SpriteLibrary::SetAtlasRequestHandler(
      [](std::string_view name) { return Engine::Content::LoadedPackages::FindAtlas(name); });
}

}  // namespace

// Order matters where two steps set the same hook, because the later assignment wins. The call
// layer's hooks go in first, so they are installed before the other wiring runs.
void WireServices() {
  Backend::InstallHooks(std::make_shared<GameCallLayerHooks>());
  Scripts::InstallConfigAndSaveBackendCalls();
  WireSaveGame();
  WireOverlays();
  WireGame();
  WirePresentation();
  WireOutsideServices();
  WireItems();
  WireProduction();
  WireScreensShell();
  WireVidlingDetails();
  WireCutScenes();
  WireRunOfWorld();
  WirePrestigeScreens();
  WireVidlingsList();
  WireLoadingProgress();
}

}  // namespace Vidhouse
