/*
 * Turns times, HTTP statuses and reply members into plain values for the call layer's logs and
 * reply handling. The functions keep no state of their own. The JSON readers fall back to an empty
 * text, false or null for a missing member, so callers need no lookup first.
 */
#include "backend/call_layer/call_layer_text.h"

#include <cmath>
#include <ctime>

#include "engine/core/clock.h"
#include "toolkit/orr_time.h"

namespace Backend::CallLayerText {

double LocalNow() { return Engine::Clock::LocalNow(); }

std::string DateTimeText(double localSeconds) {
  // Floor keeps times before 1970 in the right second: -0.5 becomes -1, where a bare cast would
  // give 0.
  const auto whole = static_cast<std::time_t>(std::floor(localSeconds));
  std::tm tm{};
  gmtime_r(&whole, &tm);  // already shifted to local time
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
  return buffer;
}

std::string Duration(double seconds) { return Scripts::Orrindale::OrrTime::MakeLetterDHMS(seconds, 3, false, true); }

const char* ReasonPhrase(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

std::string TextOf(const nlohmann::json& j, const char* member) {
  auto it = j.find(member);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool BoolOf(const nlohmann::json& j, const char* member) {
  auto it = j.find(member);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

nlohmann::json PayloadOf(const nlohmann::json& envelope) {
  auto it = envelope.find("Payload");
  return it != envelope.end() ? *it : nlohmann::json();
}

// In effect exact equality: 0.1 + 0.2 and 0.3 differ by about 5.6e-17 and count as different.
bool SameAmount(double a, double b) { return std::fabs(a - b) < 1.401298464324817e-45; }

}  // namespace Backend::CallLayerText
