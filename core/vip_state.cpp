#include "core/vip_state.h"

#include <nlohmann/json.hpp>

namespace Scripts {

void VipState::ReadServerValue(const std::optional<std::string>& value) {
  if (!value) {
    active_ = false;
    return;
  }
  const nlohmann::json parsed = nlohmann::json::parse(*value, nullptr, /*allow_exceptions=*/false);
  active_ = parsed.is_boolean() && parsed.get<bool>();
}

}  // namespace Scripts
