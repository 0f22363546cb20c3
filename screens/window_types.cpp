/*
 * Holds the process-wide list of window classes, which Add fills and the Find methods search from
 * front to back. The list is created on first use, so classes can register during static
 * initialization in whatever order it runs.
 */
#include "screens/window_types.h"

#include <deque>

#include "engine/core/log.h"

namespace Scripts::UI {

namespace {
// A deque keeps the entries where they are, so callers may hold pointers.
std::deque<WindowClass>& Classes() {
  static std::deque<WindowClass> classes;
  return classes;
}
}  // namespace

void WindowTypes::Add(WindowClass windowClass) {
  for (const WindowClass& known : Classes()) {
    if (known.Type == windowClass.Type) return;
    if (known.FullName == windowClass.FullName) {
      Engine::Log::ErrorF("Window class name '{}' is already taken", windowClass.FullName);
      return;
    }
  }
  Classes().push_back(std::move(windowClass));
}

// The full names are searched to the end first, so an exact full name wins over an equal bare name
// registered earlier. Among equal bare names the first registered wins.
const WindowClass* WindowTypes::Find(std::string_view name) {
  for (const WindowClass& known : Classes())
    if (known.FullName == name) return &known;
  for (const WindowClass& known : Classes())
    if (known.Name == name) return &known;
  return nullptr;
}

const WindowClass* WindowTypes::FindByType(std::type_index type) {
  for (const WindowClass& known : Classes())
    if (known.Type == type) return &known;
  return nullptr;
}

void WindowTypes::ClearForTests() { Classes().clear(); }

}  // namespace Scripts::UI
