/*
 * Estimates, when the app is paused, how soon production alone will finish an active goal, and
 * schedules one notification for the earliest. CheckNotification sends world-currency goals to the
 * whole-world estimate and single-generator goals to the per-generator one. Both work in
 * production cycles, and when the booster would run out first they split the time into a boosted
 * stretch and an unboosted rest. Nothing is scheduled without missions, an active world and a
 * ProductionView.
 */
#include "meta/mission_push_notification.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "backend/notifications/orr_notifications.h"
#include "core/economy.h"
#include "core/game.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "meta/missions.h"

namespace Scripts {
namespace {

using Configs::MissionType;

const MissionPushNotification::Generator* FindSlot(const std::vector<MissionPushNotification::Generator>& generators,
                                                   int slot) {
  for (const auto& g : generators)
    if (g.Slot == slot) return &g;
  return nullptr;
}

}  // namespace

std::shared_ptr<MissionPushNotification::ProductionView>& MissionPushNotification::Production() {
  static std::shared_ptr<ProductionView> view;
  return view;
}

void MissionPushNotification::OnApplicationPause(bool paused) {
  const Game* game = Game::Instance();
  if (!game || !game->GameReady) return;
  // Cancelled on pause and on return alike: a pause works out a fresh one, and a returning player
  // needs none.
  if (auto* notifications = ::Orrindale::OrrNotifications::Instance())
    notifications->CancelNotification(::Orrindale::NotificationSlot::MissionComplete);
  if (paused) CheckNotification();
}

int MissionPushNotification::NotificationSeconds(double estimate) {
  // Written as a negation so that NaN, which fails this comparison too, also gives 0.
  if (!(estimate >= 0)) return 0;
  // Clamp before the cast: Never is the largest 32-bit int, and converting a larger double to int
  // is undefined. 12.9 becomes 12.
  return static_cast<int>(std::min(std::trunc(estimate), Never));
}

void MissionPushNotification::CheckNotification() {
  const Missions* missions = Missions::Instance();
  const auto& view = Production();
  const Worlds* worlds = Worlds::Instance();
  if (!missions || !view || !worlds || !worlds->ActiveWorldConfig) return;
  const std::string worldCurrency = Economy::ActiveWorldCurrency();
  double earliest = std::numeric_limits<double>::max();
  bool found = false;
  const auto generators = view->Generators(true);
  for (const auto& mission : missions->ActiveMissions) {
    const double remaining = mission->AmountRequired() - mission->SaveData->MissionProgress;
    if (remaining < 0) continue;
    const auto& row = mission->Config;
    if (row.MissionType == MissionType::EarnCurrency && row.StringData == worldCurrency) {
      earliest = std::min(earliest, GetTimeForViews(*view, remaining, true));
      found = true;
    } else if (row.MissionType == MissionType::EarnViewsFromGenerator) {
      const Generator* generator = nullptr;
      for (const auto& g : generators)
        if (std::to_string(g.Slot) == row.StringData) generator = &g;
      if (!generator) {
        // A goal on a generator this world does not run cannot be estimated.
        Engine::Log::Error("No active generator with slot " + row.StringData + " for goal " + row.Id);
        continue;
      }
      earliest = std::min(earliest, GetTimeForViews(*view, *generator, remaining, true));
      found = true;
    }
  }
  if (!found) return;
  if (auto* notifications = ::Orrindale::OrrNotifications::Instance())
    notifications->ScheduleNotification(NotificationSeconds(earliest), Title, Body,
                                        ::Orrindale::NotificationSlot::MissionComplete);
}

double MissionPushNotification::GetTimeForViews(const ProductionView& view, double requestedViews,
                                                bool checkBattery) {
  return WorldEstimate(view, requestedViews, checkBattery, true);
}

// Goes from the last slot to the first. The last automated generator sets the window, and the
// automated ones add the whole cycles they fit into it. Take 10 s for 100 views in the last slot
// and 4 s for 5 views before it: the 10 s window yields 100 + 2 * 5 = 110, so 300 views need 3
// windows, 30 s.
double MissionPushNotification::WorldEstimate(const ProductionView& view, double requestedViews, bool checkBattery,
                                              bool boosterOn) {
  return [&] {
    const auto generators = view.Generators(boosterOn);
    double remaining = requestedViews;
    double windowYield = 0;
    std::optional<double> window, floor;
    for (auto it = generators.rbegin(); it != generators.rend(); ++it) {
      const Generator& g = *it;
      if (!g.Runs()) continue;
      // Set by the first generator met that runs, automated or not, so it has a value whenever
      // window does.
      if (!floor) floor = g.ProductionTime;
      if (!g.Automated) {
        remaining -= g.SingleTickRevenue;  // its running cycle finishes once
        continue;
      }
      if (!window) window = g.ProductionTime;
      if (g.ProductionTime > 0) windowYield += g.SingleTickRevenue * std::floor(*window / g.ProductionTime);
    }
    double estimate;
    if (!window) {
      // Nothing automated: only the cycles under way can finish the goal.
      estimate = remaining > 0 ? Never : floor.value_or(0);
    } else if (windowYield <= 0) {
      estimate = remaining > 0 ? Never : *floor;
    } else {
      // Manual cycles under way may already cover the goal, leaving remaining at or below zero;
      // the floor then keeps the estimate at one cycle.
      estimate = std::max(*window * std::ceil(remaining / windowYield), *floor);
    }
    if (checkBattery) {
      const double now = view.Now();
      const double end = view.BoostEndTime();
      if (end > now && now + estimate > end && estimate < Never) {
        // With the booster ending in 60 s and an estimate of 100 s, the result is 60 s plus the
        // unboosted time for what is still missing. The inner call does not check the booster
        // again, so this goes one level deep.
        const double boostLeft = end - now;
        // The views left after the booster, as if it were switched off.
        return boostLeft + WorldEstimate(view, requestedViews - view.SimulateTimeAway(boostLeft), false, false);
      }
    }
    return estimate;
  }();
}

double MissionPushNotification::GetTimeForViews(const ProductionView& view, const Generator& generator,
                                                double viewsNeeded, bool checkBattery) {
  if (!generator.Automated) {
    if (!generator.Clicked) return Never;
    if (viewsNeeded < generator.SingleTickRevenue) return generator.ProductionTime;
  }
  if (generator.SingleTickRevenue <= 0) return Never;
  const double estimate = std::ceil(viewsNeeded / generator.SingleTickRevenue) * generator.ProductionTime;
  if (checkBattery) {
    const double now = view.Now();
    const double end = view.BoostEndTime();
    if (end > now && now + estimate > end) {
      const double boostLeft = end - now;
      // Only whole cycles count: at 8 s and 100 views a cycle, 20 s of booster give 2 cycles and
      // 200 views, and the rest is left for the unboosted estimate.
      const double earned =
          generator.ProductionTime > 0 ? generator.SingleTickRevenue * std::floor(boostLeft / generator.ProductionTime) : 0;
      const auto unboosted = view.Generators(false);
      const Generator* plain = FindSlot(unboosted, generator.Slot);
      return boostLeft + GetTimeForViews(view, plain ? *plain : generator, viewsNeeded - earned, false);
    }
  }
  return estimate;
}

}  // namespace Scripts
