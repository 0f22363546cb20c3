#pragma once
// Stand-in for the phone's local notifications: notifications are kept by id
// with their due time (device UTC seconds) and logged. A desktop has no
// notification tray here, so nothing is shown; tests read Pending() and tap
// one with Click().
#include <functional>
#include <map>
#include <string>

namespace Orrindale {

struct LocalNotification {
  int Id = 0;
  std::string Title;
  std::string Body;
  double DueUtcSeconds = 0;
};

class LocalNotifications {
 public:
  using ClickedHandler = std::function<void(const LocalNotification&)>;

  // One clicked handler; initialising again replaces it (never a second one).
  static void Initialize(ClickedHandler onClicked);
  static bool Initialized();
  // Scheduling an id again replaces its pending notification.
  static void Schedule(int id, const std::string& title, const std::string& body, double secondsFromNow);
  static void Cancel(int id);
  static void CancelAll();
  static const std::map<int, LocalNotification>& Pending();
  // The player taps the pending notification `id` (removed from the tray).
  static bool Click(int id);
  static void Reset();
};

}  // namespace Orrindale
