#pragma once
// Local notifications by slot and push topics. Scheduling and cancelling act
// only once the player accepted notifications ("HasAcceptedNotifications").
// The permission prompt and push registration come with the notifications work.
#include <string>

#include "engine/fields/enum_names.h"
#include "toolkit/singleton.h"

namespace Orrindale {

enum class NotificationSlot {
  Automate = 1,
  IdleEarnings1 = 2,
  IdleEarnings2 = 3,
  TimeBox = 4,
  FreeCrate = 5,
  Battery = 6,
  MissionComplete = 7,
  VIPReward = 8,
  EventFreeCrate = 9,
};
VH_ENUM_NAMES(NotificationSlot, Automate, IdleEarnings1, IdleEarnings2, TimeBox, FreeCrate, Battery, MissionComplete,
              VIPReward, EventFreeCrate)

class OrrNotifications : public Scripts::Orrindale::Singleton<OrrNotifications> {
 public:
  static constexpr const char* AcceptedNotificationKey = "HasAcceptedNotifications";

  bool AcceptedNotifications = false;
  std::string PushToken;

  void Initialize();
  void ScheduleNotification(int secondsUntil, const std::string& title, const std::string& body, NotificationSlot slot);
  void CancelNotification(NotificationSlot slot);
  void SubscribeToTopic(const std::string& topic);
};

}  // namespace Orrindale
