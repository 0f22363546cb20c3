/*
 * Connects analytics, the network log, notifications, the SDKs, support mail and the developer
 * aids to the game by filling the callback tables these modules expose. WireOutsideServices does
 * the connecting, while AddOutsideServices creates the matching components when the main scene is
 * built. The callbacks look their singletons up when they are called, so the wiring does not need
 * the scene to exist yet. The one lasting object held here is the in-process log collector, kept
 * in a static for the life of the process.
 */
#include "game/outside_services_wiring.h"

#include <cstdlib>
#include <memory>

#include "backend/ads/orr_ads.h"
#include "backend/analytics/orr_analytics.h"
#include "backend/backend_client.h"
#include "backend/network_log/orr_logging.h"
#include "backend/notifications/orr_notifications.h"
#include "backend/support_mail/email_handler.h"
#include "backend/support_mail/log_capture.h"
#include "core/dev/cheats.h"
#include "core/game.h"
#include "core/prestige.h"
#include "core/sdks/sdk_initialization.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/window_manager.h"
#include "server/local_backend.h"
#include "server/log_collector/log_collector.h"
#include "services/ads/ads_stand_in.h"
#include "services/debug_console/debug_console.h"
#include "services/debug_console/scene_object_routes.h"
#include "services/sdks/analytics_sdk.h"
#include "services/sdks/attribution_sdk.h"
#include "services/sdks/url_opener.h"

namespace Vidhouse {
namespace {

template <class T>
T* AddService(Engine::SceneObject* services, const char* name) {
  return Engine::SceneObject::Create(name, services)->AddComponent<T>();
}

// A game object that does not exist yet counts as not ready, so callers need no null check of
// their own.
bool GameReady() {
  const auto* game = Scripts::Game::Instance();
  return game && game->GameReady;
}

// Analytics pulls its context through these callbacks. Without the prestige service the prestige
// reads 0, and without an active world the config id is empty.
void WireAnalytics() {
  auto& context = Orrindale::OrrAnalytics::Context();
  context.GameReady = GameReady;
  context.CurrentPrestige = [] {
    const auto* prestige = Scripts::Prestige::Instance();
    return prestige ? static_cast<int>(prestige->CurrentPrestige) : 0;
  };
  context.ActiveWorldConfigId = [] {
    const auto* worlds = Scripts::Worlds::Instance();
    return worlds && worlds->ActiveWorldConfig ? worlds->ActiveWorldConfig->ConfigId : std::string();
  };
}

// The collector: VIDHOUSE_LOG_COLLECTOR=host[:httpPort[:datagramPort]] with
// VIDHOUSE_LOG_COLLECTOR_TOKEN names an outside one; otherwise one runs in
// this process on free loopback ports with a fresh token.
std::unique_ptr<Server::LogCollector>& Collector() {
  // Created on the first call and kept until the process ends, so repeated wiring finds the same
  // collector.
  static std::unique_ptr<Server::LogCollector> collector;
  return collector;
}

void WireNetworkLog() {
  auto& settings = Orrindale::OrrLogging::Settings();
  // An empty variable counts as unset and leads to the in-process collector.
  if (const char* where = std::getenv("VIDHOUSE_LOG_COLLECTOR"); where && *where) {
    const std::string text = where;
    // With "loghost:8080:9090" the colons sit at 7 and 12: the host is the first 7 characters, the
    // HTTP port is the 4 characters from 8, and the datagram port is the rest from 13. With no
    // colon the whole text is the host and both ports keep the values they had. With one colon the
    // over-long count is cut at the end of the text, so the HTTP port is still read whole.
    const size_t first = text.find(':');
    settings.Host = text.substr(0, first);
    if (first != std::string::npos) {
      const size_t second = text.find(':', first + 1);
      settings.HttpPort = std::atoi(text.substr(first + 1, second - first - 1).c_str());
      if (second != std::string::npos) settings.DatagramPort = std::atoi(text.substr(second + 1).c_str());
    }
    const char* token = std::getenv("VIDHOUSE_LOG_COLLECTOR_TOKEN");
    settings.AccessToken = token ? token : "";
  } else {
    auto& collector = Collector();
    // Wiring again while a collector is running leaves it and the settings that point to it alone.
    // A second collector would have other ports and another token.
    if (!collector) {
      collector = std::make_unique<Server::LogCollector>();
      Server::LogCollectorSettings local;
      local.AccessToken = Server::LogCollector::NewAccessToken();
      const std::string token = local.AccessToken;
      if (!collector->Start(local)) {
        Engine::Log::Warning("The in-process log collector did not start; the network log stays off");
        // Dropping the collector makes InProcessLogCollector return nullptr and lets a later
        // wiring try once more. The settings are cleared so that they name no collector.
        collector.reset();
        settings = {};
      } else {
        // The ports can be read only after Start, once they have been bound. The values are
        // positional: the datagram port comes before the HTTP port, the reverse of the environment
        // variable.
        settings = {"127.0.0.1", collector->DatagramPort(), collector->HttpPort(), token};
      }
    }
  }
  auto& hooks = Scripts::Game::Calls();
  hooks.StartNetworkLog = [] {
    if (auto* log = Orrindale::OrrLogging::Instance()) log->Initialize();
  };
  // The log and the analytics SDK get the same id together, so their records can be matched by
  // player.
  hooks.SetPlayerId = [](const std::string& playerId) {
    Orrindale::OrrLogging::SetPlayerId(playerId);
    Orrindale::Sdk::AnalyticsSdk::SetUserId(playerId);
  };
}

void WireNotifications() {
  auto& hooks = Orrindale::OrrNotifications::Calls();
  hooks.GameReady = GameReady;
  hooks.AnyWindowOpen = [] {
    const auto* windows = Scripts::UI::WindowManager::Instance();
    return windows && windows->AnyWindowOpen();
  };
  // The permission question as the common two-button pop-up.
  hooks.ShowPermissionWindow = [](std::function<void(bool)> onClose) {
    // Both buttons hide the pop-up before they answer. If onClose opened another pop-up first, the
    // hide that followed would close the new one.
    Scripts::UI::AlertsCanvas::ShowPopUp(
        "Stay in the Loop!",
        "Turn on notifications to hear when your Vidlings have piled up views and free rewards are ready.", "Allow",
        std::nullopt,
        [onClose] {
          Scripts::UI::AlertsCanvas::HidePopUp();
          onClose(true);
        },
        std::string("Not Now"),
        [onClose] {
          Scripts::UI::AlertsCanvas::HidePopUp();
          onClose(false);
        });
  };
}

void WireSdks() {
  // The rewarded-ad service subscribes to the ads SDK before the SDK starts.
  Scripts::SDKs::SdkInitialization::Calls().InitializeRewardedAds = [] {
    if (auto* ads = Orrindale::OrrAds::Instance()) ads->Initialize();
  };
  // The ad network credits offerwall offers server to server: its stand-in
  // tells the backend running in this process, so the claim that follows finds the credit.
  Orrindale::Ads::AdsStandIn::NetworkToBackend = [](int total) {
    // Read when the credit arrives, not when the hook is set, so it goes to the player of the
    // session current at that moment.
    const std::string& player = Backend::BackendClient::CurrentSession().PlayerId;
    if (!Server::LocalBackend::CreditOfferwall(player, total))
      Engine::Log::Warning("The offerwall credit reached no backend: only one in this process hears the network");
  };
  Scripts::Game::Calls().InitializeSdks = [] {
    if (auto* sdks = Scripts::SDKs::SdkInitialization::Instance()) sdks->Initialize();
  };
  // A link the game was opened with (the desktop stand-in of an app link).
  if (const char* link = std::getenv("VIDHOUSE_DEEP_LINK"); link && *link)
    Orrindale::Sdk::DeepLinkSdk::ResolveLink(link, "", false);
}

void WireSupportMail() {
  // As early as the wiring: the capture then holds the first lines of start-up too.
  Scripts::LogCapture::StartLogging();
  auto& hooks = Scripts::Game::Calls();
  hooks.StartLogCapture = [] { Scripts::LogCapture::StartLogging(); };
  // WireGame has already set this hook to one that just logs the address. WireServices calls this
  // later, so the assignment here is the one that stays.
  hooks.OpenUrl = [](const std::string& url) { Orrindale::Sdk::UrlOpener::Open(url); };
  // The start-up hook is called with the report's callbacks or with `loading` alone.
  auto send = [](bool loading, auto... rest) {
    // The two hooks below have different signatures, and this generic lambda serves both. The
    // number of extra arguments is known at compile time: three are moved on as the report's
    // callbacks, and with none just the flag is passed.
    if constexpr (sizeof...(rest) == 3) {
      Scripts::EmailHandler::SendEmailAndSnapshot(loading, std::move(rest)...);
    } else {
      Scripts::EmailHandler::SendEmailAndSnapshot(loading);
    }
  };
  hooks.SendSupportMail = send;
  Scripts::UI::AlertsCanvas::Hooks.SendEmailAndSnapshot = send;
}

void WireDeveloperAids() {
  // Started when the login says this player gets the debug configuration.
  Scripts::Game::Calls().StartDebugConsole = [] {
    // A second login in the same process returns here, so the running console keeps its port and
    // routes.
    if (Orrindale::Dev::DebugConsole::Running()) return;
    // Routes are emptied before they are registered, so starting again after a stop does not add
    // them twice.
    Orrindale::Dev::DebugConsole::ClearRoutes();
    Orrindale::Dev::SceneObjectRoutes::Register();
    const char* port = std::getenv("VIDHOUSE_DEBUG_CONSOLE_PORT");
    Orrindale::Dev::DebugConsole::Start(port ? std::atoi(port) : 0);
  };
}

}  // namespace

void WireOutsideServices() {
  WireAnalytics();
  WireNetworkLog();
  WireNotifications();
  WireSdks();
  WireSupportMail();
  WireDeveloperAids();
}

// The static in Collector() keeps ownership: callers may use the pointer but must not delete it.
Server::LogCollector* InProcessLogCollector() { return Collector().get(); }

void AddOutsideServices(Engine::SceneObject* services) {
  AddService<Orrindale::OrrLogging>(services, "OrrLogging");
  AddService<Scripts::Dev::Cheats>(services, "Cheats");
  AddService<Scripts::Dev::TimingReportGenerator>(services, "TimingReportGenerator");
  // The pointer is kept because the keys below have to be set before the InitializeSdks hook calls
  // Initialize on this component.
  auto* sdks = AddService<Scripts::SDKs::SdkInitialization>(services, "SdkInitialization");
  // Deployment settings of the SDKs; the stand-ins accept any value.
  sdks->AttributionDeveloperKey = "vidhouse-local-attribution";
  sdks->AppleAppID = "vidhouse-local-apple-app";
  sdks->AppleAdsAppKey = "vidhouse-local-ads-ios";
  sdks->AndroidAdsAppKey = "vidhouse-local-ads-android";
}

}  // namespace Vidhouse
