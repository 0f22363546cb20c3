#include "server/core/session_store.h"

#include "engine/net/crypto.h"

namespace Server {
namespace {

constexpr size_t kTokenBytes = 32;

int64_t KindNumber(TokenKind kind) { return kind == TokenKind::Session ? 0 : 1; }

bool Store(Engine::Sql::Database& db, const std::string& token, TokenKind kind, const std::string& playerId,
           int64_t expiresMs) {
  auto st = db.Prepare("INSERT INTO sessions (token_hash, kind, player_id, expires_ms) VALUES (?1, ?2, ?3, ?4)");
  st.Bind(1, Engine::Net::Sha256Hex(token)).Bind(2, KindNumber(kind)).Bind(3, playerId).Bind(4, expiresMs);
  return st.Run();
}

}  // namespace

std::optional<IssuedTokens> IssueTokens(Engine::Sql::Database& db, const std::string& playerId, int64_t nowMs,
                                        int64_t lifetimeSeconds) {
  IssuedTokens tokens;
  tokens.ExpiresMs = nowMs + lifetimeSeconds * 1000;
  // The player id prefix only helps reading logs; the random part is the secret.
  const std::string sessionSecret = Engine::Net::RandomHex(kTokenBytes);
  const std::string entitySecret = Engine::Net::RandomHex(kTokenBytes);
  if (sessionSecret.empty() || entitySecret.empty()) return std::nullopt;
  tokens.SessionTicket = playerId + "-" + sessionSecret;
  tokens.EntityToken = entitySecret;
  if (!Store(db, tokens.SessionTicket, TokenKind::Session, playerId, tokens.ExpiresMs)) return std::nullopt;
  if (!Store(db, tokens.EntityToken, TokenKind::Entity, playerId, tokens.ExpiresMs)) return std::nullopt;
  return tokens;
}

std::optional<std::string> PlayerForToken(Engine::Sql::Database& db, std::string_view token, TokenKind kind,
                                          int64_t nowMs) {
  if (token.empty() || token.size() > 256) return std::nullopt;
  auto st = db.Prepare("SELECT player_id, expires_ms FROM sessions WHERE token_hash = ?1 AND kind = ?2");
  st.Bind(1, Engine::Net::Sha256Hex(token)).Bind(2, KindNumber(kind));
  if (!st.Step()) return std::nullopt;
  if (st.Int(1) <= nowMs) return std::nullopt;
  return st.Text(0);
}

void PurgeExpiredTokens(Engine::Sql::Database& db, int64_t nowMs) {
  auto st = db.Prepare("DELETE FROM sessions WHERE expires_ms <= ?1");
  st.Bind(1, nowMs);
  st.Run();
}

}  // namespace Server
