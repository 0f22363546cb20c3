#pragma once
// Orr::Assert: an assertion that only logs. A failed check must never stop the
// game, so it writes an error line and the caller carries on.
#include <string_view>

namespace Scripts::Orrindale::Orr {

// Logs "Assertion Failure" when `condition` is false.
void Assert(bool condition);
// Logs `message` when `condition` is false.
void Assert(bool condition, std::string_view message);

// For messages that cost something to build: `makeMessage` runs only when the
// check fails.
template <class MakeMessage>
  requires requires(MakeMessage m) { std::string_view(m()); }
void AssertWith(bool condition, MakeMessage&& makeMessage) {
  if (!condition) Assert(false, makeMessage());
}

}  // namespace Scripts::Orrindale::Orr
