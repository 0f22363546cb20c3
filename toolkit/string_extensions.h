#pragma once
// Text helpers and the stable string hash.
//
// GetStableHashCode is a contract with the backend: reward-bundle seeds are
// built from it on the device and on the server, so its value for a given text
// must never change. It hashes UTF-16 code units; our texts are UTF-8, so they
// are decoded on the fly (ids are ASCII in practice, where the two agree).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Scripts::Orrindale::StringExtensions {

// An absent text is an empty optional or a null pointer.
inline bool IsNullOrEmpty(std::string_view s) { return s.empty(); }
inline bool IsNullOrEmpty(const std::string& s) { return s.empty(); }
inline bool IsNullOrEmpty(const std::optional<std::string>& s) { return !s || s->empty(); }
inline bool IsNullOrEmpty(const char* s) { return s == nullptr || *s == '\0'; }
inline bool Has(std::string_view s) { return !s.empty(); }
inline bool Has(const std::string& s) { return !s.empty(); }
inline bool Has(const std::optional<std::string>& s) { return s && !s->empty(); }
inline bool Has(const char* s) { return s != nullptr && *s != '\0'; }
inline std::string EmptyIfNull(const std::optional<std::string>& s) { return s ? *s : std::string(); }
inline std::string EmptyIfNull(const char* s) { return s ? std::string(s) : std::string(); }

// Platform-independent 32-bit hash; stops at an embedded NUL. "" gives
// 371857150 and "abc" gives 1099313834.
int32_t GetStableHashCode(std::string_view utf8);
int32_t GetStableHashCode(std::u16string_view utf16);

}  // namespace Scripts::Orrindale::StringExtensions
