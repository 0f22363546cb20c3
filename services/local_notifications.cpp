/*
 * Keeps scheduled notifications in memory, keyed by id, and passes a clicked one to the handler
 * given to Initialize. Due times are recorded here, not acted on.
 */
#include "services/local_notifications.h"

#include <fmt/format.h>

#include "engine/core/clock.h"
#include "engine/core/log.h"

namespace Orrindale {
namespace {

struct State {
  std::map<int, LocalNotification> Pending;
  LocalNotifications::ClickedHandler Clicked;
  bool Initialized = false;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

void LocalNotifications::Initialize(ClickedHandler onClicked) {
  S().Clicked = std::move(onClicked);
  S().Initialized = true;
}

bool LocalNotifications::Initialized() { return S().Initialized; }

void LocalNotifications::Schedule(int id, const std::string& title, const std::string& body, double secondsFromNow) {
  // Scheduling an id again replaces its entry. The delay becomes an absolute time: at 1000, a
  // delay of 60 stores 1060.
  S().Pending[id] = LocalNotification{id, title, body, Engine::Clock::UtcNow() + secondsFromNow};
  Engine::Log::Info(fmt::format("Local notification {} scheduled in {} s: {}", id, secondsFromNow, title));
}

void LocalNotifications::Cancel(int id) { S().Pending.erase(id); }
void LocalNotifications::CancelAll() { S().Pending.clear(); }
const std::map<int, LocalNotification>& LocalNotifications::Pending() { return S().Pending; }

bool LocalNotifications::Click(int id) {
  auto it = S().Pending.find(id);
  if (it == S().Pending.end()) return false;
  // Copied because erasing invalidates the iterator. Erasing before the call lets the handler
  // schedule the same id again without losing it.
  const LocalNotification tapped = it->second;
  S().Pending.erase(it);
  if (S().Clicked) S().Clicked(tapped);
  return true;
}

void LocalNotifications::Reset() { S() = State{}; }

}  // namespace Orrindale
