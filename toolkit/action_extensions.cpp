/*
 * Logs a headline, then rethrows the exception being handled to sort it by type and log its text.
 */
#include "toolkit/action_extensions.h"

#include <string>

#include "engine/core/log.h"

namespace Scripts::Orrindale::ActionExtensions::Detail {

void LogCurrentFailure(std::string_view headline) {
  Engine::Log::Error(headline);
  try {
    // Outside a handler this bare throw would call std::terminate.
    throw;
  } catch (const std::exception& e) {
    Engine::Log::Exception(std::string("Exception: ") + e.what());
  } catch (...) {
    Engine::Log::Exception("Exception: a listener threw something that is not a std::exception");
  }
}

}  // namespace Scripts::Orrindale::ActionExtensions::Detail
