/*
 * Keeps the current services in one function-local slot that is never null; Install destroys the
 * previous object, so references from Current must not be kept across it.
 */
#include "core/core_services.h"

namespace Scripts {
namespace {

std::unique_ptr<CoreServices>& Slot() {
  static std::unique_ptr<CoreServices> slot = std::make_unique<CoreServices>();
  return slot;
}

}  // namespace

CoreServices& CoreServices::Current() { return *Slot(); }

void CoreServices::Install(std::unique_ptr<CoreServices> services) {
  Slot() = services ? std::move(services) : std::make_unique<CoreServices>();
}

}  // namespace Scripts
