// Platform sign-in codes: any text is refused or verified without a crash or
// an overflow, and a code signed for any issued time is accepted exactly
// when that time lies in the window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "services/sign_in/platform_auth_code.h"

namespace {
constexpr std::string_view kSecret = "fuzz-secret";
constexpr int64_t kNow = 1'800'000'000;
constexpr int64_t kMaxAge = 600;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Services::VerifyPlatformAuthCode(kSecret, text, kNow, kMaxAge);
  if (size < 8) return 0;
  int64_t issued = 0;
  std::memcpy(&issued, data, sizeof issued);
  // Times near now are the interesting ones; the raw value covers the extremes.
  if (data[0] & 1) issued = kNow + (issued % 2000);
  const std::string account(text.substr(8, 16));
  auto code = Services::MakePlatformAuthCode(kSecret, account, issued);
  if (!code) return 0;
  auto verified = Services::VerifyPlatformAuthCode(kSecret, *code, kNow, kMaxAge);
  const bool inWindow = issued <= kNow + 60 && issued >= kNow - kMaxAge;
  if (static_cast<bool>(verified) != inWindow) std::abort();
  if (verified && (verified->AccountId != account || verified->IssuedUnixSeconds != issued)) std::abort();
  if (Services::VerifyPlatformAuthCode("another secret", *code, kNow, kMaxAge)) std::abort();
  return 0;
}
