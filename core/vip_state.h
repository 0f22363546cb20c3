#pragma once
// Whether the player holds the VIP subscription. The server keeps it in the
// player's read-only data (key "HasVIPSubscription", JSON true or false);
// the device only reads it, and it is false until the server says otherwise.
#include <optional>
#include <string>

namespace Scripts {

class VipState {
 public:
  static constexpr const char* ReadOnlyDataKey = "HasVIPSubscription";

  static bool HasVIPSubscription() { return active_; }
  // The read-only data value as the backend returned it; anything but a JSON
  // true (missing, false, malformed) means no subscription.
  static void ReadServerValue(const std::optional<std::string>& value);
  static void SetForTests(bool active) { active_ = active; }
  // Asks the backend for the current value (each world load); the flag
  // keeps its value until the answer arrives, and a failed read leaves it.
  static void Refresh();

 private:
  static inline bool active_ = false;
};

}  // namespace Scripts
