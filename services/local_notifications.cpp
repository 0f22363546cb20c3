#include "services/local_notifications.h"

#include <fmt/format.h>

#include "engine/core/clock.h"
#include "engine/core/log.h"

namespace Orrindale {
namespace {

std::map<int, LocalNotification>& Store() {
  static std::map<int, LocalNotification> pending;
  return pending;
}

}  // namespace

void LocalNotifications::Schedule(int id, const std::string& title, const std::string& body, double secondsFromNow) {
  Store()[id] = LocalNotification{id, title, body, Engine::Clock::UtcNow() + secondsFromNow};
  Engine::Log::Info(fmt::format("Local notification {} scheduled in {} s: {}", id, secondsFromNow, title));
}

void LocalNotifications::Cancel(int id) { Store().erase(id); }
void LocalNotifications::CancelAll() { Store().clear(); }
const std::map<int, LocalNotification>& LocalNotifications::Pending() { return Store(); }

}  // namespace Orrindale
