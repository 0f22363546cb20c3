#pragma once
// The attribution SDK's callback object: its conversion data sets the two
// flags every analytics event carries. The SDK may call from any thread.
#include <atomic>
#include <string>

namespace Scripts::SDKs {

class AttributionCallbacks {
 public:
  static constexpr const char* ObjectName = "AttributionCallbacks";
  static inline std::atomic<bool> ReceivedConversionData{false};
  static inline std::atomic<bool> Organic{false};

  // `conversionJson` is the SDK's JSON object; its "install_status",
  // lower-cased, says whether the install was organic.
  static void OnConversionDataSuccess(const std::string& conversionJson);
  static void Reset();
};

}  // namespace Scripts::SDKs
