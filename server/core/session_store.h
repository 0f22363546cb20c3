#pragma once
// Session tickets and entity tokens: random, stored only as SHA-256 hashes,
// each with an expiry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/sqlite_db.h"

namespace Server {

enum class TokenKind { Session, Entity };

struct IssuedTokens {
  std::string SessionTicket;
  std::string EntityToken;
  int64_t ExpiresMs = 0;
};

// Issues a ticket and an entity token for `playerId` (256 random bits each).
// No value when the random source or the database fails.
std::optional<IssuedTokens> IssueTokens(Engine::Sql::Database& db, const std::string& playerId, int64_t nowMs,
                                        int64_t lifetimeSeconds);
// The player a token belongs to, when it is known, of that kind and not expired.
std::optional<std::string> PlayerForToken(Engine::Sql::Database& db, std::string_view token, TokenKind kind,
                                          int64_t nowMs);
// Drops expired tokens (run now and then; expired ones are refused anyway).
void PurgeExpiredTokens(Engine::Sql::Database& db, int64_t nowMs);

}  // namespace Server
