#pragma once
// The receipt the platform store stand-in hands out for a purchase and the
// local backend redeems: "rcp1.<transaction>.<product>.<player>.<purchased
// unix s>.<expires unix s or 0>.<hmac>", signed with a secret both sides are
// configured with (the setting VIDHOUSE_STORE_SECRET, like the sign-in codes).
//
// The transaction id is 32 hex digits; product and player ids are 1-64
// letters, digits, '-' or '_'. A subscription's receipt carries the end of the
// period it paid for; other receipts carry 0.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Services {

inline constexpr std::string_view kDefaultStoreSecret = "vidhouse-local-store";

struct StoreReceipt {
  std::string TransactionId;
  std::string ProductId;
  std::string PlayerId;
  int64_t PurchasedUnixSeconds = 0;
  int64_t ExpiresUnixSeconds = 0;  // 0: does not expire
};

// The signed text of a receipt, or nothing when a member is out of its form.
std::optional<std::string> SignStoreReceipt(std::string_view secret, const StoreReceipt& receipt);

// The receipt, when the text is well formed and correctly signed. Age and
// ownership are the redeemer's to check.
std::optional<StoreReceipt> VerifyStoreReceipt(std::string_view secret, std::string_view text);

// A fresh transaction id (32 hex digits), empty when the random source fails.
std::string NewStoreTransactionId();

}  // namespace Services
