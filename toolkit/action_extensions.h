#pragma once
// Firing events. Fire lets a throwing listener's exception reach the caller
// (the ledger and the generator events rely on that); SafeFire contains it,
// logs it and lets the caller go on.
#include <exception>
#include <string_view>

#include "toolkit/event.h"

namespace Scripts::Orrindale::ActionExtensions {

namespace Detail {
// Logs `headline`, then the failure itself, from inside a catch block.
void LogCurrentFailure(std::string_view headline);
}  // namespace Detail

// Invokes the event when anybody listens.
template <class... Args, class... Given>
void Fire(Event<Args...>& event, Given&&... args) {
  if (event.HasListeners()) event.Invoke(std::forward<Given>(args)...);
}

// Without arguments each listener runs under its own guard: a failing one is
// logged and the next one still runs.
inline void SafeFire(Event<>& event) {
  if (!event.HasListeners()) return;
  event.ForEachListener([](Event<>::Listener& listener) {
    try {
      listener();
    } catch (...) {
      Detail::LogCurrentFailure("Could not execute action successfully.");
    }
  });
}

// With arguments the whole firing runs under one guard: a failing listener
// ends this firing (the ones after it do not run), the failure is logged and
// the caller goes on.
template <class A1, class... Rest, class... Given>
void SafeFire(Event<A1, Rest...>& event, Given&&... args) {
  if (!event.HasListeners()) return;
  try {
    event.Invoke(std::forward<Given>(args)...);
  } catch (...) {
    Detail::LogCurrentFailure("Could not execute all actions successfully. Exception put below.");
  }
}

}  // namespace Scripts::Orrindale::ActionExtensions
