/*
 * Ties local notifications and push messaging to one stored yes from the player. Initialize
 * restores that answer and, when it is yes, runs SetUp, which installs the platform handlers and
 * registers for push; otherwise SetUp waits for AskPermission and the answer to its window.
 * Scheduling and cancelling do nothing until AcceptedNotifications is true. Handlers and replies
 * can run after a scene reload, so they fetch the current Instance instead of capturing this.
 */
#include "backend/notifications/orr_notifications.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "backend/analytics/orr_analytics.h"
#include "backend/backend_client.h"
#include "backend/call_layer/backend_wrappers.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/player_prefs.h"
#include "services/local_notifications.h"

namespace Orrindale {
namespace {

// The token outlives a reload of the scene: the platform sends it only once.
std::string& LastPushToken() {
  static std::string token;
  return token;
}

// An unset hook reads as not ready, since calling an empty std::function would throw;
// ClickedRoutine then keeps waiting.
bool GameReady() {
  const auto& hooks = OrrNotifications::Calls();
  return hooks.GameReady && hooks.GameReady();
}

}  // namespace

NotificationCalls& OrrNotifications::Calls() {
  static NotificationCalls hooks;
  return hooks;
}

void OrrNotifications::Initialize() {
  // A token that arrived in an earlier scene is taken over here, because no handler will deliver
  // it again.
  if (PushToken.empty()) PushToken = LastPushToken();
  Backend::BackendClient::Call(
      "/Client/GetPlayerSegments", nlohmann::json::object(),
      [](const nlohmann::json& data) {
        auto* self = Instance();
        auto segments = data.is_object() ? data.find("Segments") : data.end();
        if (!self || segments == data.end() || !segments->is_array()) return;
        for (const auto& segment : *segments) {
          auto id = segment.is_object() ? segment.find("Id") : segment.end();
          if (id != segment.end() && id->is_string()) self->SubscribeToTopic(id->get<std::string>());
        }
      },
      [](const Backend::BackendError&) {});  // no segments, no topics
  AcceptedNotifications = Engine::PlayerPrefs::GetInt(AcceptedNotificationKey, 0) == 1;
  Engine::Log::Debug(std::string("Accepted notifications: ") + (AcceptedNotifications ? "yes" : "no"));
  if (AcceptedNotifications) SetUp();
}

void OrrNotifications::SetUp() {
  Engine::Log::Info("Initializing push notifications!");
  // Handlers look the service up when they run, and each platform keeps one
  // handler: a new run of the scene replaces them instead of adding more.
  LocalNotifications::Initialize([](const LocalNotification& tapped) {
    if (auto* self = Instance()) self->StartRoutine(self->ClickedRoutine(tapped.Title));
  });
  Sdk::PushMessaging::SetTokenReceived([](const std::string& token) {
    // Stored before the instance check, so a token that arrives between scenes is kept for the
    // next Initialize.
    LastPushToken() = token;
    if (auto* self = Instance()) self->PushToken = token;
    Engine::Log::Info("Received a push registration token");
    if (auto* wrappers = Backend::BackendWrappers::Instance()) wrappers->RegisterForPushNotifications();
  });
  Sdk::PushMessaging::SetMessageReceived(
      [](const std::string& from) { Engine::Log::Info("Received a new message from: " + from); });
  // Registers without waiting for the handler above, as the token may already be held from an
  // earlier scene.
  if (auto* wrappers = Backend::BackendWrappers::Instance()) wrappers->RegisterForPushNotifications();
  Sdk::PushMessaging::RequestPermission(
      [](const Sdk::TaskOutcome& outcome) { LogTaskOutcome("RequestPermissionAsync", outcome); });
  // Makes the next Initialize run SetUp without asking. It keeps the player's answer to the
  // window; the platform's own outcome is only logged.
  Engine::PlayerPrefs::SetInt(AcceptedNotificationKey, 1);
  Engine::PlayerPrefs::Save();
  AcceptedNotifications = true;
}

int OrrNotifications::DelayFromSeconds(double seconds) {
  if (!(seconds > 0)) return 0;  // NaN too
  // The range is checked before the cast because converting a double that int cannot hold is
  // undefined. 90.7 gives 90, and 0.5 gives 0, which ScheduleNotification skips.
  if (seconds >= MaxDelaySeconds) return MaxDelaySeconds;
  return static_cast<int>(std::trunc(seconds));
}

void OrrNotifications::ScheduleNotification(int secondsUntil, const std::string& title, const std::string& body,
                                            NotificationSlot slot) {
  if (!AcceptedNotifications) return;
  if (secondsUntil <= 0) {
    Engine::Log::Info("Notification " + std::string(Engine::EnumName(slot)) + " not scheduled: it is already due");
    return;
  }
  // The slot's number serves as the id, so CancelNotification names the same notification: Battery
  // is 6 in both.
  LocalNotifications::Schedule(static_cast<int>(slot), title, body, std::min(secondsUntil, MaxDelaySeconds));
}

void OrrNotifications::CancelNotification(NotificationSlot slot) {
  if (!AcceptedNotifications) return;
  LocalNotifications::Cancel(static_cast<int>(slot));
}

void OrrNotifications::AskPermission() {
  if (AcceptedNotifications || askingPermission_) return;
  // Raised before the routine starts, so repeated calls during its wait don't open a second
  // window.
  askingPermission_ = true;
  StartRoutine(PermissionRoutine());
}

Engine::Routine OrrNotifications::PermissionRoutine() {
  co_await Engine::Wait::Seconds(0.5);
  while (Calls().AnyWindowOpen && Calls().AnyWindowOpen()) co_await Engine::Wait::NextFrame();
  if (!Calls().ShowPermissionWindow) {
    askingPermission_ = false;
    Engine::Log::Warning("No notification permission window to ask with");
    co_return;
  }
  // A refusal saves nothing and lowers the flag, so a later AskPermission may ask again.
  Calls().ShowPermissionWindow([](bool accepted) {
    auto* self = Instance();
    if (!self) return;
    self->askingPermission_ = false;
    if (accepted && !self->AcceptedNotifications) self->SetUp();
  });
}

// Takes the title by value: the routine can stay suspended for many frames, possibly after the
// tapped notification is gone.
Engine::Routine OrrNotifications::ClickedRoutine(std::string title) {
  while (!GameReady()) co_await Engine::Wait::NextFrame();
  OrrAnalytics::LogEvent("local_notification_clicked", {{"notification", title}});
}

void OrrNotifications::SubscribeToTopic(const std::string& topic) {
  Sdk::PushMessaging::Subscribe(topic,
                                [topic](const Sdk::TaskOutcome& outcome) { LogTaskOutcome("SubscribeAsync: " + topic, outcome); });
}

void OrrNotifications::LogTaskOutcome(const std::string& operation, const Sdk::TaskOutcome& outcome) {
  switch (outcome.Status) {
    case Sdk::TaskStatus::Canceled:
      Engine::Log::Debug(operation + " canceled.");
      return;
    case Sdk::TaskStatus::Faulted:
      Engine::Log::Error(operation + " encounted an error.");
      for (const auto& error : outcome.Errors)
        Engine::Log::Error(error.FromPushPlatform ? "Error." + error.CodeName + ": " + error.Message : error.Message);
      return;
    case Sdk::TaskStatus::Completed:
      Engine::Log::Debug(operation + " completed");
      return;
  }
}

}  // namespace Orrindale
