/*
 * Reads the attribution SDK's conversion JSON into the two shared flags.
 */
#include "backend/analytics/attribution_callbacks.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace Scripts::SDKs {

void AttributionCallbacks::OnConversionDataSuccess(const std::string& conversionJson) {
  // With exceptions turned off, malformed text gives a value that is not an object; it takes the
  // warning path and ends up as received but not organic.
  const auto data = nlohmann::json::parse(conversionJson, nullptr, false, true);
  std::string status;
  if (data.is_object()) {
    auto it = data.find("install_status");
    if (it != data.end() && it->is_string()) status = it->get<std::string>();
  } else {
    Engine::Log::Warning("Conversion data is not a JSON object");
  }
  std::transform(status.begin(), status.end(), status.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  Organic = status == "organic";
  // Set after Organic, so a thread that sees true here does not read an Organic from before this
  // data.
  ReceivedConversionData = true;
}

void AttributionCallbacks::Reset() {
  ReceivedConversionData = false;
  Organic = false;
}

}  // namespace Scripts::SDKs
