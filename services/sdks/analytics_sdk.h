#pragma once
// Stand-in for the outside analytics SDK. Its dependency check answers on the
// next main-thread drain (tests can make it fail or never answer).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "services/sdks/sdk_event_log.h"

namespace Orrindale::Sdk {

enum class DependencyStatus { Available, UnavailableMissing, UnavailableUpdating, UnavailableOther };
const char* DependencyStatusName(DependencyStatus status);

class AnalyticsSdk {
 public:
  static constexpr const char* ProductName = "Analytics";
  using AppInstance = int;  // 0 = none

  static void CheckAndFixDependencies(std::function<void(DependencyStatus)> done);
  static AppInstance DefaultInstance();
  static void LogLoginEvent();
  static void SetUserId(const std::string& userId);
  static const std::string& UserId();
  static void LogEvent(const std::string& name, std::vector<std::pair<std::string, std::string>> parameters);

  static SdkEventLog& Sent();
  // Test knobs: the answer of the next checks, or no answer at all.
  static void SetCheckResult(DependencyStatus status);
  static void SetNeverAnswers(bool never);
  static void Reset();
};

}  // namespace Orrindale::Sdk
