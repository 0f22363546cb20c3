/*
 * Formats the line once, then picks its level by asking DatabasePool whether the read-only attempt
 * wanted to write.
 */
#include "server/core/refusal_log.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "server/core/database_pool.h"

namespace Server {

void LogRefusal(std::string_view kind, std::string_view reason) {
  const std::string line = fmt::format("{} request refused: {}", kind, reason);
  if (DatabasePool::ReadAttemptWantedWrite()) {
    Engine::Log::Debug(line + " (read-only attempt; it runs again on the writer)");
    return;
  }
  Engine::Log::Warning(line);
}

}  // namespace Server
