#pragma once
// Stand-ins for the two outside attribution SDKs. The first delivers its
// conversion data (a JSON object with "install_status") on the next
// main-thread drain after it starts; the second resolves deep links, which
// tests and the debug console hand it with ResolveLink.
#include <functional>
#include <map>
#include <string>

#include "services/sdks/sdk_event_log.h"

namespace Orrindale::Sdk {

class AttributionSdk {
 public:
  using ConversionHandler = std::function<void(const std::string& conversionJson)>;

  static void SetDeveloperKey(const std::string& key);
  static void SetAppId(const std::string& appId);
  // Starts the SDK; `onConversionData` receives the conversion data once.
  static void Initialize(const std::string& developerKey, const std::string& callbackObject,
                         ConversionHandler onConversionData);
  static void TrackRichEvent(const std::string& name, const std::map<std::string, std::string>& values);

  static bool Initialized();
  static const std::string& DeveloperKey();
  static SdkEventLog& Sent();
  // Test knobs: the install status delivered ("" = no conversion data at all).
  static void SetInstallStatus(const std::string& status);
  static void Reset();
};

class DeepLinkSdk {
 public:
  using LinkHandler = std::function<void(const std::string& link, const std::string& passThrough, bool deferred)>;

  static void SetCustomUserId(const std::string& userId);
  static const std::string& CustomUserId();
  static void SetLinkHandler(LinkHandler handler);
  static void Initialize();
  static bool Initialized();
  static void SendEvent(const std::string& name, const std::map<std::string, std::string>& values);
  static SdkEventLog& Sent();

  // A link the platform opened the game with: reaches the handler at once
  // once the SDK is initialised, else when it starts.
  static void ResolveLink(const std::string& link, const std::string& passThrough, bool deferred);
  static void Reset();
};

}  // namespace Orrindale::Sdk
