#pragma once
// The one-time server auth code that the platform sign-in stand-in hands out
// and the local backend accepts: "psc1.<account>.<issued unix s>.<nonce>.<hmac>",
// signed with a secret both sides are configured with.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Services {

// No value when the account id is not 1-64 letters, digits, '-' or '_'.
std::optional<std::string> MakePlatformAuthCode(std::string_view secret, std::string_view accountId,
                                                int64_t issuedUnixSeconds);

struct VerifiedPlatformCode {
  std::string AccountId;
  int64_t IssuedUnixSeconds = 0;
};

// The account the code was issued for, when it is well formed, correctly
// signed, not from the future (beyond a minute) and not older than `maxAgeSeconds`.
std::optional<VerifiedPlatformCode> VerifyPlatformAuthCode(std::string_view secret, std::string_view code,
                                                           int64_t nowUnixSeconds, int64_t maxAgeSeconds);

}  // namespace Services
