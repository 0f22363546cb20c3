#pragma once
// Small helpers the call layer's files share: clock, log texts and readers of
// reply members. Internal to backend/call_layer.
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace Backend::CallLayerText {

double LocalNow();
// "yyyy-MM-dd HH:mm:ss" of local seconds.
std::string DateTimeText(double localSeconds);
std::string Duration(double seconds);
const char* ReasonPhrase(int status);
// The member as text / true, or "" / false when missing or of another type.
std::string TextOf(const nlohmann::json& j, const char* member);
bool BoolOf(const nlohmann::json& j, const char* member);
nlohmann::json PayloadOf(const nlohmann::json& envelope);
// Equal as the server's float amounts compare.
bool SameAmount(double a, double b);

// A map written as its entries "[key, value]" joined by ", ".
template <class M>
std::string JoinEntries(const M& map) {
  std::string out;
  for (const auto& [key, value] : map) {
    if (!out.empty()) out += ", ";
    out += fmt::format("[{}, {}]", key, value);
  }
  return out;
}

}  // namespace Backend::CallLayerText
