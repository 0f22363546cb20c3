#pragma once
// Stand-in for the outside push-messaging platform. Its asynchronous tasks
// complete on the next main-thread drain; the registration token arrives
// after permission is granted. Tests can make tasks fail or be cancelled.
#include <functional>
#include <string>
#include <vector>

namespace Orrindale::Sdk {

enum class TaskStatus { Completed, Canceled, Faulted };

struct TaskError {
  bool FromPushPlatform = false;
  std::string CodeName;  // e.g. "Unavailable", when FromPushPlatform
  std::string Message;
};

struct TaskOutcome {
  TaskStatus Status = TaskStatus::Completed;
  std::vector<TaskError> Errors;
};

class PushMessaging {
 public:
  using TaskCallback = std::function<void(const TaskOutcome&)>;

  // One handler each; setting again replaces, so a reload never doubles them.
  static void SetTokenReceived(std::function<void(const std::string& token)> handler);
  static void SetMessageReceived(std::function<void(const std::string& from)> handler);
  static void RequestPermission(TaskCallback done);
  static void Subscribe(const std::string& topic, TaskCallback done);

  static std::vector<std::string> Topics();
  static void DeliverMessage(const std::string& from);  // as if a message arrived
  // Test knob: the outcome of the next tasks.
  static void SetNextOutcome(TaskOutcome outcome);
  static void Reset();
};

}  // namespace Orrindale::Sdk
