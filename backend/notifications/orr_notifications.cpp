#include "backend/notifications/orr_notifications.h"

#include "engine/core/log.h"
#include "engine/core/player_prefs.h"
#include "services/local_notifications.h"

namespace Orrindale {

void OrrNotifications::Initialize() {
  AcceptedNotifications = Engine::PlayerPrefs::GetInt(AcceptedNotificationKey, 0) == 1;
  Engine::Log::Info(std::string("Accepted notifications: ") + (AcceptedNotifications ? "yes" : "no"));
}

void OrrNotifications::ScheduleNotification(int secondsUntil, const std::string& title, const std::string& body,
                                            NotificationSlot slot) {
  if (!AcceptedNotifications) return;
  LocalNotifications::Schedule(static_cast<int>(slot), title, body, secondsUntil);
}

void OrrNotifications::CancelNotification(NotificationSlot slot) {
  if (!AcceptedNotifications) return;
  LocalNotifications::Cancel(static_cast<int>(slot));
}

void OrrNotifications::SubscribeToTopic(const std::string& topic) {
  Engine::Log::Info("SubscribeAsync: " + topic);
}

}  // namespace Orrindale
