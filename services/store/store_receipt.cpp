/*
 * Builds and checks the text form of a receipt. Signing validates the fields, joins them with dots
 * behind the prefix and appends an HMAC-SHA256 of that body; verifying splits the text, applies
 * the same field rules and computes the HMAC again. No valid field can contain a dot, so the parts
 * need no escaping.
 */
#include "services/store/store_receipt.h"

#include <charconv>
#include <vector>

#include "engine/net/crypto.h"

namespace Services {
namespace {

constexpr std::string_view kPrefix = "rcp1";
// The longest text that signing produces has 258 characters: 4 + 32 + 64 + 64 + 12 + 12 + 64 and
// six dots.
constexpr size_t kMaxReceiptLength = 400;
// 2^37 is 137438953472, so a time has at most 12 digits.
constexpr int64_t kLatestSeconds = int64_t{1} << 37;

bool ValidId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool ValidTransaction(std::string_view id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::optional<int64_t> ReadSeconds(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12x" is caught by comparing `end`
  // with the text's end. It does accept a minus sign, hence the test for negative values.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 || value > kLatestSeconds)
    return std::nullopt;
  return value;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::optional<std::string> SignStoreReceipt(std::string_view secret, const StoreReceipt& r) {
  if (!ValidTransaction(r.TransactionId) || !ValidId(r.ProductId) || !ValidId(r.PlayerId)) return std::nullopt;
  if (r.PurchasedUnixSeconds < 0 || r.PurchasedUnixSeconds > kLatestSeconds || r.ExpiresUnixSeconds < 0 ||
      r.ExpiresUnixSeconds > kLatestSeconds)
    return std::nullopt;
  std::string body = std::string(kPrefix) + "." + r.TransactionId + "." + r.ProductId + "." + r.PlayerId + "." +
                     std::to_string(r.PurchasedUnixSeconds) + "." + std::to_string(r.ExpiresUnixSeconds);
  return body + "." + Engine::Net::HmacSha256Hex(secret, body);
}

std::optional<StoreReceipt> VerifyStoreReceipt(std::string_view secret, std::string_view text) {
  if (text.size() > kMaxReceiptLength) return std::nullopt;
  const auto parts = Split(text, '.');
  if (parts.size() != 7 || parts[0] != kPrefix || !ValidTransaction(parts[1]) || !ValidId(parts[2]) ||
      !ValidId(parts[3]))
    return std::nullopt;
  const auto purchased = ReadSeconds(parts[4]);
  const auto expires = ReadSeconds(parts[5]);
  if (!purchased || !expires) return std::nullopt;
  // The signed body is everything before the last dot: a text of 258 characters with a
  // 64-character signature leaves 193.
  const std::string_view body = text.substr(0, text.size() - parts[6].size() - 1);
  if (!Engine::Net::ConstantTimeEquals(Engine::Net::HmacSha256Hex(secret, body), parts[6])) return std::nullopt;
  return StoreReceipt{std::string(parts[1]), std::string(parts[2]), std::string(parts[3]), *purchased, *expires};
}

std::string NewStoreTransactionId() { return Engine::Net::RandomHex(16); }

}  // namespace Services
