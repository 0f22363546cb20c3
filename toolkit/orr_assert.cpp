#include "toolkit/orr_assert.h"

#include "engine/core/device.h"
#include "engine/core/log.h"

namespace Scripts::Orrindale::Orr {

void Assert(bool condition) { Assert(condition, "Assertion Failure"); }

void Assert(bool condition, std::string_view message) {
  // Inside the editor the debugger shows failures already.
  if (condition || Engine::Device::IsEditor()) return;
  Engine::Log::Error(message);
}

}  // namespace Scripts::Orrindale::Orr
