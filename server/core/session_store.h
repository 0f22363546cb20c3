#pragma once
// Session tickets and entity tokens: random, stored only as SHA-256 hashes,
// each with an expiry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/sqlite_db.h"

namespace Server {

enum class TokenKind { Session, Entity };

struct IssuedTokens {
  std::string SessionTicket;
  std::string EntityToken;
  int64_t ExpiresMs = 0;
};

// At most this many devices keep a session per player; the oldest go first.
inline constexpr int kMaxSessionsPerPlayer = 8;
// How long the session a new login replaced still answers.
inline constexpr int64_t kReplacedSessionGraceMs = 60'000;

// Issues a ticket and an entity token for `playerId` (256 random bits each)
// on `device` (the login's kind and identity), replacing that device's
// earlier ones. No value when the random source or the database fails.
std::optional<IssuedTokens> IssueTokens(Engine::Sql::Database& db, const std::string& playerId,
                                        std::string_view device, int64_t nowMs, int64_t lifetimeSeconds);
std::optional<IssuedTokens> IssueTokens(Engine::Sql::Database& db, const std::string& playerId, int64_t nowMs,
                                        int64_t lifetimeSeconds);
// Ends every session of `playerId`.
bool RevokePlayerTokens(Engine::Sql::Database& db, const std::string& playerId);
// Hashes of tokens this thread deleted since the last call (replaced or
// revoked), for whoever keeps tokens in memory; taken once the deleting
// transaction is committed.
std::vector<std::string> TakeRevokedTokenHashes();
void ForgetRevokedTokenHashes();
std::string TokenHash(std::string_view token);
// The player a token belongs to, when it is known, of that kind and not expired.
std::optional<std::string> PlayerForToken(Engine::Sql::Database& db, std::string_view token, TokenKind kind,
                                          int64_t nowMs);
struct TokenRecord {
  std::string PlayerId;
  TokenKind Kind = TokenKind::Session;
  int64_t ExpiresMs = 0;
};
// The stored row of a token, expired or not (by its hash: see TokenHash).
std::optional<TokenRecord> FindToken(Engine::Sql::Database& db, const std::string& tokenHash);

// Drops expired tokens (run now and then; expired ones are refused anyway).
void PurgeExpiredTokens(Engine::Sql::Database& db, int64_t nowMs);

}  // namespace Server
