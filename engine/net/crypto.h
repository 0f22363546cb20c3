#pragma once
// Hashes and random tokens for session tickets and sign-in codes (OpenSSL's
// libcrypto underneath). Text in, lower-case hexadecimal out.
#include <cstddef>
#include <string>
#include <string_view>

namespace Engine::Net {

// SHA-256 of `data` as 64 hex digits.
std::string Sha256Hex(std::string_view data);
// HMAC-SHA-256 of `data` under `key` as 64 hex digits.
std::string HmacSha256Hex(std::string_view key, std::string_view data);
// `bytes` bytes from the system's secure random source as 2*bytes hex digits;
// empty when the source fails (callers must refuse to go on then).
std::string RandomHex(size_t bytes);
// Compares without an early exit, so a mismatch position cannot be timed.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace Engine::Net
