/*
 * Turns the server's JSON value into one process-wide flag. Refresh requests the key and passes
 * the answer to ReadServerValue, where a missing key clears the flag; signed out, it asks nothing
 * and the flag stays.
 */
#include "core/vip_state.h"

#include <nlohmann/json.hpp>

#include "backend/backend_client.h"
#include "engine/core/log.h"

namespace Scripts {

void VipState::ReadServerValue(const std::optional<std::string>& value) {
  if (!value) {
    active_ = false;
    return;
  }
  const nlohmann::json parsed = nlohmann::json::parse(*value, nullptr, /*allow_exceptions=*/false);
  // Malformed JSON parses to a discarded value, which is not a boolean; 1 or a quoted "true" gives
  // false as well.
  active_ = parsed.is_boolean() && parsed.get<bool>();
}

void VipState::Refresh() {
  if (!Backend::BackendClient::CurrentSession().SignedIn()) return;
  Backend::BackendClient::GetUserReadOnlyData(
      {ReadOnlyDataKey},
      [](const std::map<std::string, Backend::UserDataRecord>& data) {
        auto it = data.find(ReadOnlyDataKey);
        ReadServerValue(it == data.end() ? std::nullopt : std::optional<std::string>(it->second.Value));
      },
      [](const Backend::BackendError&) { Engine::Log::Warning("Could not read the VIP state; it stays as it was"); });
}

}  // namespace Scripts
