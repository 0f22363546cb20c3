#include "game/outside_services_wiring.h"

#include <cstdlib>
#include <memory>

#include "backend/analytics/orr_analytics.h"
#include "backend/network_log/orr_logging.h"
#include "core/game.h"
#include "core/prestige.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "server/log_collector/log_collector.h"
#include "services/sdks/analytics_sdk.h"

namespace Vidhouse {
namespace {

template <class T>
T* AddService(Engine::SceneObject* services, const char* name) {
  return Engine::SceneObject::Create(name, services)->AddComponent<T>();
}

void WireAnalytics() {
  auto& context = Orrindale::OrrAnalytics::Context();
  context.GameReady = [] {
    const auto* game = Scripts::Game::Instance();
    return game && game->GameReady;
  };
  context.CurrentPrestige = [] { return Scripts::Prestige::CurrentPrestige(); };
  context.ActiveWorldConfigId = [] {
    const auto* worlds = Scripts::Worlds::Instance();
    return worlds && worlds->ActiveWorldConfig ? worlds->ActiveWorldConfig->ConfigId : std::string();
  };
}

// The collector: VIDHOUSE_LOG_COLLECTOR=host[:httpPort[:datagramPort]] with
// VIDHOUSE_LOG_COLLECTOR_TOKEN names an outside one; otherwise one runs in
// this process on free loopback ports with a fresh token.
void WireNetworkLog() {
  auto& settings = Orrindale::OrrLogging::Settings();
  if (const char* where = std::getenv("VIDHOUSE_LOG_COLLECTOR"); where && *where) {
    const std::string text = where;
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
    static std::unique_ptr<Server::LogCollector> collector;
    if (!collector) {
      collector = std::make_unique<Server::LogCollector>();
      Server::LogCollectorSettings local;
      local.AccessToken = Server::LogCollector::NewAccessToken();
      const std::string token = local.AccessToken;
      if (!collector->Start(local)) {
        Engine::Log::Warning("The in-process log collector did not start; the network log stays off");
        settings = {};
      } else {
        settings = {"127.0.0.1", collector->DatagramPort(), collector->HttpPort(), token};
      }
    }
  }
  auto& hooks = Scripts::Game::Hooks();
  hooks.StartNetworkLog = [] {
    if (auto* log = Orrindale::OrrLogging::Instance()) log->Initialize();
  };
  hooks.SetPlayerId = [](const std::string& playerId) {
    Orrindale::OrrLogging::SetPlayerId(playerId);
    Orrindale::Sdk::AnalyticsSdk::SetUserId(playerId);
  };
}

}  // namespace

void WireOutsideServices() {
  WireAnalytics();
  WireNetworkLog();
}

void AddOutsideServices(Engine::SceneObject* services) {
  AddService<Orrindale::OrrLogging>(services, "OrrLogging");
}

}  // namespace Vidhouse
