/*
 * Holds two independent SDK states, A() for attribution and D() for deep links, each with its own
 * event log. Attribution queues its conversion data on the main thread when it is initialised.
 * Deep links call their handler directly, inside ResolveLink or Initialize, and a link that comes
 * too early is parked in Waiting until Initialize finds a handler.
 */
#include "services/sdks/attribution_sdk.h"

#include <optional>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/core/main_thread.h"

namespace Orrindale::Sdk {
namespace {

struct AttributionState {
  std::string DeveloperKey;
  std::string AppId;
  bool Initialized = false;
  std::string InstallStatus = "Organic";
  SdkEventLog Sent;
};

AttributionState& A() {
  static AttributionState s;
  return s;
}

struct DeepLinkState {
  std::string UserId;
  DeepLinkSdk::LinkHandler Handler;
  bool Initialized = false;
  // Link, pass-through data and deferred flag of a link that could not be delivered yet. There is
  // one slot, so a later early link replaces the one before.
  std::optional<std::tuple<std::string, std::string, bool>> Waiting;
  SdkEventLog Sent;
};

DeepLinkState& D() {
  static DeepLinkState s;
  return s;
}

// A map iterates in key order, so the logged parameters are sorted by key: values added as "b"
// then "a" are logged as "a", "b".
std::vector<std::pair<std::string, std::string>> AsList(const std::map<std::string, std::string>& values) {
  return {values.begin(), values.end()};
}

}  // namespace

void AttributionSdk::SetDeveloperKey(const std::string& key) { A().DeveloperKey = key; }
void AttributionSdk::SetAppId(const std::string& appId) { A().AppId = appId; }

void AttributionSdk::Initialize(const std::string& developerKey, const std::string&, ConversionHandler onConversionData) {
  A().DeveloperKey = developerKey;
  A().Initialized = true;
  // The SDK already counts as initialised here; only the conversion callback is skipped.
  if (A().InstallStatus.empty() || !onConversionData) return;
  // Built now, not in the queued call, so a SetInstallStatus made before the queue drains does not
  // alter this delivery.
  const std::string data = nlohmann::json{{"install_status", A().InstallStatus}}.dump();
  Engine::MainThread::Post([handler = std::move(onConversionData), data] { handler(data); });
}

void AttributionSdk::TrackRichEvent(const std::string& name, const std::map<std::string, std::string>& values) {
  A().Sent.Add({name, AsList(values)});
}

bool AttributionSdk::Initialized() { return A().Initialized; }
const std::string& AttributionSdk::DeveloperKey() { return A().DeveloperKey; }
SdkEventLog& AttributionSdk::Sent() { return A().Sent; }
void AttributionSdk::SetInstallStatus(const std::string& status) { A().InstallStatus = status; }

void AttributionSdk::Reset() {
  A().DeveloperKey.clear();
  A().AppId.clear();
  A().Initialized = false;
  A().InstallStatus = "Organic";
  A().Sent.Clear();
}

void DeepLinkSdk::SetCustomUserId(const std::string& userId) { D().UserId = userId; }
const std::string& DeepLinkSdk::CustomUserId() { return D().UserId; }
void DeepLinkSdk::SetLinkHandler(LinkHandler handler) { D().Handler = std::move(handler); }

void DeepLinkSdk::Initialize() {
  D().Initialized = true;
  // Setting a handler delivers nothing by itself, so it has to be set before Initialize for a
  // parked link to arrive here.
  if (D().Waiting && D().Handler) {
    auto [link, data, deferred] = *D().Waiting;
    // Emptied before the handler runs, so a handler that calls Initialize again does not receive
    // the same link twice.
    D().Waiting.reset();
    D().Handler(link, data, deferred);
  }
}

bool DeepLinkSdk::Initialized() { return D().Initialized; }

void DeepLinkSdk::SendEvent(const std::string& name, const std::map<std::string, std::string>& values) {
  D().Sent.Add({name, AsList(values)});
}

SdkEventLog& DeepLinkSdk::Sent() { return D().Sent; }

void DeepLinkSdk::ResolveLink(const std::string& link, const std::string& passThrough, bool deferred) {
  if (D().Initialized && D().Handler) {
    D().Handler(link, passThrough, deferred);
    return;
  }
  D().Waiting.emplace(link, passThrough, deferred);
}

void DeepLinkSdk::Reset() {
  D().UserId.clear();
  D().Handler = nullptr;
  D().Initialized = false;
  D().Waiting.reset();
  D().Sent.Clear();
}

}  // namespace Orrindale::Sdk
