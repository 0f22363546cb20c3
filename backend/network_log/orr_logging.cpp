#include "backend/network_log/orr_logging.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "backend/analytics/analytics_device_id.h"
#include "backend/game_settings.h"
#include "backend/login/backend_login.h"
#include "engine/core/device.h"
#include "engine/core/time.h"
#include "engine/net/http_client.h"
#include "services/net/datagram_client.h"
#include "toolkit/base64.h"
#include "toolkit/string_extensions.h"

namespace Orrindale {
namespace {

struct State {
  // The log lock: guards everything below it.
  std::mutex Mutex;
  Net::DatagramClient Client;
  LogMessage BaseMessage;
  std::unordered_map<std::string, int> EventCounts;
  std::deque<LogMessage> Pending;
  Engine::Log::ListenerId Listener = 0;
  NetworkLogSettings Settings;
};

State& S() {
  static State s;
  return s;
}

// Written each frame by the main thread, read by any logging thread.
std::atomic<float> timeSinceStartUp{0};
// Set while this thread is inside the network log: a line logged from here
// (an allocation failure, a JSON error) must not come back in.
thread_local bool insideLog = false;

std::optional<std::string> LevelText(Engine::LogLevel type) {
  switch (type) {
    // Plain and debug lines stay on the device.
    case Engine::LogLevel::Debug:
    case Engine::LogLevel::Log: return std::nullopt;
    case Engine::LogLevel::Warning: return "Warning";
    case Engine::LogLevel::Error: return "Error";
    case Engine::LogLevel::Assert: return "Assert";
    case Engine::LogLevel::Exception: return "Exception";
  }
  return std::nullopt;
}

// Under the log lock.
std::optional<LogMessage> CreateLog(std::string_view message, const std::string& level, std::string_view trace) {
  State& s = S();
  if (!s.Client.IsOpen() || message.empty()) return std::nullopt;
  // Our log stream carries no stack traces: the line itself then stands for
  // where it came from, so distinct failures keep distinct limits.
  const std::string code = OrrLogging::CreateUniqueEventCode(trace.empty() ? message : trace);
  auto it = s.EventCounts.find(code);
  if (it == s.EventCounts.end()) {
    if (s.EventCounts.size() >= OrrLogging::MaxEventCodes) return std::nullopt;
    it = s.EventCounts.emplace(code, 1).first;
  }
  const int n = it->second;
  if (n - 1 > OrrLogging::EventSendLimit) return std::nullopt;
  it->second = n + 1;
  ++s.BaseMessage.counter;
  LogMessage record = s.BaseMessage;
  record.EventID = code;
  record.TotalEvents = n;
  record.message = std::string(message);
  record.Stack = std::string(trace);
  record.Level = level;
  record.GameTime = timeSinceStartUp.load(std::memory_order_relaxed);
  return record;
}

void AppendBounded(std::deque<LogMessage>& list, LogMessage record) {
  list.push_back(std::move(record));
  while (list.size() > OrrLogging::MaxPendingLogs) list.pop_front();
}

}  // namespace

NetworkLogSettings& OrrLogging::Settings() { return S().Settings; }

void OrrLogging::Initialize() {
  State& s = S();
  // Before the lock: reading the device id the first time may log, and the
  // log's listener takes this lock too.
  const std::string deviceId = Backend::AnalyticsDeviceId(Backend::BackendLogin::GetDeviceID());
  {
    // Read before the lock: making a new device id may log, and this log listens to itself.
    const std::string deviceId = Backend::BackendLogin::GetDeviceID();
    std::lock_guard lock(s.Mutex);
    if (!s.Client.IsOpen() && Engine::Device::InternetReachable() && !s.Settings.Host.empty()) {
      std::string error;
      if (!s.Client.Open(s.Settings.Host, s.Settings.DatagramPort, error)) {
        // Not under the lock's protection from ourselves: this thread is marked.
        insideLog = true;
        Engine::Log::Error("Unable to initialize network logging: " + error);
        insideLog = false;
        return;
      }
    }
    if (s.Listener) Engine::Log::RemoveListener(s.Listener);
    s.Listener = Engine::Log::AddThreadedListener(
        [](Engine::LogLevel level, std::string_view message) { LogCallback(message, {}, level); });
    const auto& settings = Scripts::GameSettings::SettingsOrDefaults();
    const std::optional<std::string> playerId = s.BaseMessage.PlayFabId;
    const int counter = s.BaseMessage.counter;
    s.BaseMessage = LogMessage{};
    s.BaseMessage.ABTestBucket = settings.BucketName.value_or(std::string());
    s.BaseMessage.Application = "Vidmoor";
    s.BaseMessage.PlayFabId = playerId;  // a reload keeps the signed-in player
    std::string version = Engine::Device::AppVersion();
    std::replace(version.begin(), version.end(), '.', '-');
    s.BaseMessage.Version = version;
    s.BaseMessage.Platform = Engine::Device::PlatformName();
    s.BaseMessage.Device = Engine::Device::Model();
    s.BaseMessage.DeviceId = deviceId;
    s.BaseMessage.Debug = Engine::Device::IsDebugBuild();
    s.BaseMessage.counter = counter;  // never reset during a run
  }
  StopAllRoutines();
  StartRoutine(SendLogs());
}

void OrrLogging::LogCallback(std::string_view message, std::string_view stackTrace, Engine::LogLevel type) {
  const std::optional<std::string> level = LevelText(type);
  if (!level || insideLog) return;
  insideLog = true;
  {
    std::lock_guard lock(S().Mutex);
    if (auto record = CreateLog(message, *level, stackTrace)) AppendBounded(S().Pending, std::move(*record));
  }
  insideLog = false;
}

std::string OrrLogging::CreateUniqueEventCode(std::string_view trace) {
  const auto hash = static_cast<uint32_t>(::Scripts::Orrindale::StringExtensions::GetStableHashCode(trace));
  const char bytes[4] = {static_cast<char>(hash & 0xff), static_cast<char>((hash >> 8) & 0xff),
                         static_cast<char>((hash >> 16) & 0xff), static_cast<char>((hash >> 24) & 0xff)};
  return Base64Encode(std::string_view(bytes, 4));
}

void OrrLogging::SetPlayerId(const std::string& playerId) {
  std::lock_guard lock(S().Mutex);
  S().BaseMessage.PlayFabId = playerId;
}

void OrrLogging::Log(const LogMessage& record) {
  std::string error;
  bool failed = false;
  {
    std::lock_guard lock(S().Mutex);
    if (!S().Client.IsOpen()) return;
    if (!S().Client.Send(record.ToJson(), error)) {
      S().Client.Close();
      failed = true;
    }
  }
  if (failed) Engine::Log::Error("Exception during logging, disabling logging: " + error);
}

std::vector<LogMessage> OrrLogging::PendingLogs() {
  std::lock_guard lock(S().Mutex);
  return {S().Pending.begin(), S().Pending.end()};
}

bool OrrLogging::Enabled() {
  std::lock_guard lock(S().Mutex);
  return S().Client.IsOpen();
}

void OrrLogging::ResetForTests() {
  std::lock_guard lock(S().Mutex);
  if (S().Listener) Engine::Log::RemoveListener(S().Listener);
  S().Listener = 0;
  S().Client.Close();
  S().BaseMessage = LogMessage{};
  S().EventCounts.clear();
  S().Pending.clear();
  timeSinceStartUp = 0;
}

void OrrLogging::Awake() {
  Singleton::Awake();
  EnableUpdate();
}

void OrrLogging::Update(float) {
  timeSinceStartUp.store(static_cast<float>(Engine::Time::UnscaledTime()), std::memory_order_relaxed);
}

void OrrLogging::OnDestroy() {
  Singleton::OnDestroy();
  StopAllRoutines();
  std::lock_guard lock(S().Mutex);
  if (S().Listener) Engine::Log::RemoveListener(S().Listener);
  S().Listener = 0;
}

Engine::Routine OrrLogging::SendLogs() {
  double retryPause = UploadPauseSeconds;
  co_await Engine::Wait::RealSeconds(UploadPauseSeconds);
  for (;;) {
    std::vector<LogMessage> batch;
    {
      std::lock_guard lock(S().Mutex);
      batch.assign(std::make_move_iterator(S().Pending.begin()), std::make_move_iterator(S().Pending.end()));
      S().Pending.clear();
    }
    if (batch.empty()) {
      co_await Engine::Wait::RealSeconds(UploadPauseSeconds);
      continue;
    }
    std::string body;
    for (size_t i = 0; i < batch.size(); ++i) {
      if (i) body += '\n';
      body += batch[i].ToJson();
    }
    Engine::Net::HttpRequest request;
    request.Method = "POST";
    const NetworkLogSettings settings = Settings();
    request.Url = "http://" + settings.Host + ":" + std::to_string(settings.HttpPort) + "/?token=" + settings.AccessToken;
    request.ContentType = "application/json";
    request.Body = std::move(body);
    request.TimeoutSeconds = 10;
    auto result = std::make_shared<std::optional<Engine::Net::HttpResult>>();
    Engine::Net::HttpClient::Send(std::move(request), [result](Engine::Net::HttpResult r) { *result = std::move(r); });
    // A plain pointer: the frame keeps `result` alive (see the note in routine.h).
    co_await Engine::Wait::Until([r = result.get()] { return r->has_value(); });
    if ((*result)->NetworkError) {
      // Keep the records (in front of the newer ones, within the cap) and try again later.
      {
        std::lock_guard lock(S().Mutex);
        std::deque<LogMessage> merged(std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
        for (auto& record : S().Pending) AppendBounded(merged, std::move(record));
        S().Pending = std::move(merged);
      }
      // A plain line: it never becomes a record itself.
      Engine::Log::Info("Network log upload failed; retrying in " + std::to_string(static_cast<int>(retryPause * 1000)) +
                        " ms");
      co_await Engine::Wait::RealSeconds(retryPause);
      retryPause = std::min(retryPause * 2, MaxRetryPauseSeconds);
      continue;
    }
    retryPause = UploadPauseSeconds;
    co_await Engine::Wait::RealSeconds(UploadPauseSeconds);
  }
}

}  // namespace Orrindale
