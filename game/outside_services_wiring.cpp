#include "game/outside_services_wiring.h"

#include "backend/analytics/orr_analytics.h"
#include "core/game.h"
#include "core/prestige.h"
#include "core/worlds.h"

namespace Vidhouse {
namespace {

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

}  // namespace

void WireOutsideServices() { WireAnalytics(); }

}  // namespace Vidhouse
