#pragma once
// Stand-in for the phone's local notifications: notifications are kept by id
// with their due time (device UTC seconds) and logged. A desktop has no
// notification tray here, so nothing is shown; tests read Pending().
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
  // Scheduling an id again replaces its pending notification.
  static void Schedule(int id, const std::string& title, const std::string& body, double secondsFromNow);
  static void Cancel(int id);
  static void CancelAll();
  static const std::map<int, LocalNotification>& Pending();
};

}  // namespace Orrindale
