/*
 * Makes and checks signed text codes that carry an account id and an issue time. The maker signs
 * everything before the last dot; the verifier splits the code, recomputes the signature over the
 * same bytes and only then judges the time. Each failure gives the same empty result, without a
 * reason.
 */
#include "services/sign_in/platform_auth_code.h"

#include <charconv>
#include <vector>

#include "engine/net/crypto.h"
#include "services/signed_text.h"

namespace Services {
namespace {

constexpr std::string_view kPrefix = "psc1";
// Far beyond any real clock (about the year 5138), small enough that sums of
// such times never overflow.
constexpr int64_t kLatestIssuedSeconds = int64_t{1} << 37;

}  // namespace

std::optional<std::string> MakePlatformAuthCode(std::string_view secret, std::string_view accountId,
                                                int64_t issuedUnixSeconds) {
  // An id holding a dot would add a part, and the verifier insists on exactly five.
  if (!SignedText::IsId(accountId)) return std::nullopt;
  const std::string nonce = Engine::Net::RandomHex(16);
  if (nonce.empty()) return std::nullopt;
  std::string body = std::string(kPrefix) + "." + std::string(accountId) + "." + std::to_string(issuedUnixSeconds) +
                     "." + nonce;
  return body + "." + Engine::Net::HmacSha256Hex(secret, body);
}

std::optional<VerifiedPlatformCode> VerifyPlatformAuthCode(std::string_view secret, std::string_view code,
                                                           int64_t nowUnixSeconds, int64_t maxAgeSeconds) {
  // Bounds the work before splitting and hashing. The longest code made here is 188 characters: 4
  // prefix, 64 id, 20 time, 32 nonce, 64 signature and 4 dots.
  if (code.size() > 300) return std::nullopt;
  const auto parts = SignedText::Split(code, '.');
  if (parts.size() != 5 || parts[0] != kPrefix || !SignedText::IsId(parts[1]) || parts[3].size() != 32) {
    return std::nullopt;
  }
  int64_t issued = 0;
  const auto [end, error] = std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), issued);
  // Checking the end as well refuses trailing text: "12x" parses as 12 but stops before the x.
  if (error != std::errc() || end != parts[2].data() + parts[2].size()) return std::nullopt;
  // Cuts off the signature and its dot, 65 characters for a 64-character signature, leaving the
  // received bytes that were signed.
  const std::string_view body = code.substr(0, code.size() - parts[4].size() - 1);
  if (!Engine::Net::ConstantTimeEquals(Engine::Net::HmacSha256Hex(secret, body), parts[4])) return std::nullopt;
  // Checked before any arithmetic: a signed but absurd time (INT64_MIN, say)
  // must not wrap the age test into a pass.
  if (issued < 0 || issued > kLatestIssuedSeconds || nowUnixSeconds < 0 || nowUnixSeconds > kLatestIssuedSeconds ||
      maxAgeSeconds < 0 || maxAgeSeconds > kLatestIssuedSeconds) {
    return std::nullopt;
  }
  // Both limits are inclusive: with now 1000 and a maximum age of 300, issue times from 700 to
  // 1060 pass.
  if (issued > nowUnixSeconds + 60 || nowUnixSeconds - issued > maxAgeSeconds) return std::nullopt;
  return VerifiedPlatformCode{std::string(parts[1]), issued};
}

}  // namespace Services
