/*
 * Keeps events and the user id in one static State and answers dependency checks with a result
 * chosen beforehand. The check reads that result when called and delivers it through the
 * main-thread queue, while events go straight into Sent.
 */
#include "services/sdks/analytics_sdk.h"

#include <atomic>
#include <mutex>

#include "engine/core/main_thread.h"

namespace Orrindale::Sdk {
namespace {

struct State {
  // Held while Result, NeverAnswers and UserId are written. Sent has a mutex of its own, so adding
  // an event does not take this one.
  std::mutex Mutex;
  DependencyStatus Result = DependencyStatus::Available;
  bool NeverAnswers = false;
  std::string UserId;
  SdkEventLog Sent;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the enum, such as a cast integer.
  return "UnavailableOther";
}

void AnalyticsSdk::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  DependencyStatus result;
  {
    std::lock_guard lock(S().Mutex);
    // The callback is dropped without a call, so a caller that waits for the answer needs its own
    // time limit.
    if (S().NeverAnswers) return;
    // Copied under the lock: a SetCheckResult after this point changes later checks, not the
    // answer about to be queued.
    result = S().Result;
  }
  Engine::MainThread::Post([done = std::move(done), result] {
    if (done) done(result);
  });
}

AnalyticsSdk::AppInstance AnalyticsSdk::DefaultInstance() { return 1; }
void AnalyticsSdk::LogLoginEvent() { S().Sent.Add({"login", {}}); }

void AnalyticsSdk::SetUserId(const std::string& userId) {
  std::lock_guard lock(S().Mutex);
  S().UserId = userId;
}

const std::string& AnalyticsSdk::UserId() { return S().UserId; }

void AnalyticsSdk::LogEvent(const std::string& name, std::vector<std::pair<std::string, std::string>> parameters) {
  S().Sent.Add({name, std::move(parameters)});
}

SdkEventLog& AnalyticsSdk::Sent() { return S().Sent; }

void AnalyticsSdk::SetCheckResult(DependencyStatus status) {
  std::lock_guard lock(S().Mutex);
  S().Result = status;
}

void AnalyticsSdk::SetNeverAnswers(bool never) {
  std::lock_guard lock(S().Mutex);
  S().NeverAnswers = never;
}

void AnalyticsSdk::Reset() {
  {
    std::lock_guard lock(S().Mutex);
    S().Result = DependencyStatus::Available;
    S().NeverAnswers = false;
    S().UserId.clear();
  }
  S().Sent.Clear();
}

}  // namespace Orrindale::Sdk
