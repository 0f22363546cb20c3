#pragma once
// Local notifications by slot and push topics. Scheduling and cancelling act
// only once the player accepted notifications ("HasAcceptedNotifications");
// AskPermission asks through the permission window once no other window is
// open. Platform callbacks are held once per process (setting them again
// replaces them), so a reload of the game never doubles a handler.
#include <functional>
#include <string>

#include "engine/core/routine.h"
#include "engine/fields/enum_names.h"
#include "services/sdks/push_messaging.h"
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

// What the notifications need from the layers above; the game's wiring fills it.
struct NotificationCalls {
  std::function<bool()> GameReady;
  std::function<bool()> AnyWindowOpen;
  // Shows the permission window; `onClose(accepted)` when the player answers.
  std::function<void(std::function<void(bool accepted)> onClose)> ShowPermissionWindow;
};

class OrrNotifications : public Scripts::Orrindale::Singleton<OrrNotifications> {
 public:
  static constexpr std::string_view StaticTypeName = "OrrNotifications";
  static constexpr const char* AcceptedNotificationKey = "HasAcceptedNotifications";
  // Platforms refuse or misfire on far-off dates: later ones are brought in to this.
  static constexpr int MaxDelaySeconds = 365 * 24 * 3600;

  bool AcceptedNotifications = false;
  std::string PushToken;

  static NotificationCalls& Calls();

  void Initialize();
  // Delays of 0 or less are skipped; longer than MaxDelaySeconds are clamped.
  void ScheduleNotification(int secondsUntil, const std::string& title, const std::string& body, NotificationSlot slot);
  void CancelNotification(NotificationSlot slot);
  void AskPermission();
  void SubscribeToTopic(const std::string& topic);

  // A fractional or out-of-range delay as whole seconds for ScheduleNotification
  // (truncated; NaN and negatives read 0, huge ones MaxDelaySeconds).
  static int DelayFromSeconds(double seconds);
  // The push platform's task outcome, logged under `operation`.
  static void LogTaskOutcome(const std::string& operation, const Sdk::TaskOutcome& outcome);

  bool AskingPermission() const { return askingPermission_; }

 private:
  void SetUp();
  Engine::Routine PermissionRoutine();
  Engine::Routine ClickedRoutine(std::string title);

  bool askingPermission_ = false;
};

}  // namespace Orrindale
