/*
 * Issues, finds and deletes login tokens in the sessions table, where rows are looked up by the
 * hash of the token. Revoking and issuing note the hashes of the rows they delete or shorten in a
 * list kept per thread. The caller takes that list on the same thread once the transaction has
 * committed, or clears it unread. Issuing runs several statements in a row, so it belongs inside
 * one transaction that is rolled back when no value comes back.
 */
#include "server/core/session_store.h"

#include <openssl/evp.h>

#include <array>
#include <utility>

#include "engine/net/crypto.h"

namespace Server {
namespace {

constexpr size_t kTokenBytes = 32;

int64_t KindNumber(TokenKind kind) { return kind == TokenKind::Session ? 0 : 1; }

// One list per thread, so requests running side by side do not mix their hashes. Entries stay
// until taken or forgotten, even when the statement after them fails.
thread_local std::vector<std::string> tRevoked;

bool Store(Engine::Sql::Database& db, const std::string& token, TokenKind kind, const std::string& playerId,
           std::string_view device, int64_t expiresMs) {
  auto st = db.Prepare(
      "INSERT INTO sessions (token_hash, kind, player_id, expires_ms, device) VALUES (?1, ?2, ?3, ?4, ?5)");
  st.Bind(1, TokenHash(token)).Bind(2, KindNumber(kind)).Bind(3, playerId).Bind(4, expiresMs).Bind(5, device);
  return st.Run();
}

// Notes the token hashes `select` picks (?1 = player, ?2 = device) as changed.
bool Note(Engine::Sql::Database& db, const char* select, const std::string& playerId, std::string_view device) {
  auto st = db.Prepare(select);
  st.Bind(1, playerId).Bind(2, device);
  while (st.Step()) tRevoked.push_back(st.Text(0));
  // The loop ends on an error as well as on the last row, so this check tells a complete list from
  // a broken one.
  return !st.Failed();
}

// Deletes the rows `remove` picks, noting those `select` picks (the same ones).
bool DeleteNoting(Engine::Sql::Database& db, const char* select, const char* remove, const std::string& playerId,
                  std::string_view device) {
  // The hashes must be read before the delete, because afterwards the rows that hold them are
  // gone.
  if (!Note(db, select, playerId, device)) return false;
  auto del = db.Prepare(remove);
  del.Bind(1, playerId).Bind(2, device);
  return del.Run();
}

}  // namespace

// Every signed-in request hashes its token: the digest is fetched from the
// provider once, not looked up again on each call (a shared, locked lookup).
std::string TokenHash(std::string_view token) {
  static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (!sha256) return Engine::Net::Sha256Hex(token);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(token.data(), token.size(), digest.data(), &size, sha256, nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  // Two digits per byte, high half first: 0xA7 becomes "a7", and the 32 bytes of SHA-256 give 64
  // characters.
  std::string hex(size * 2, '\0');
  for (unsigned int i = 0; i < size; ++i) {
    hex[2 * i] = kHex[digest[i] >> 4];
    hex[2 * i + 1] = kHex[digest[i] & 0xF];
  }
  return hex;
}

std::vector<std::string> TakeRevokedTokenHashes() { return std::exchange(tRevoked, {}); }
void ForgetRevokedTokenHashes() { tRevoked.clear(); }

std::optional<IssuedTokens> IssueTokens(Engine::Sql::Database& db, const std::string& playerId, int64_t nowMs,
                                        int64_t lifetimeSeconds) {
  return IssueTokens(db, playerId, "", nowMs, lifetimeSeconds);
}

bool RevokePlayerTokens(Engine::Sql::Database& db, const std::string& playerId) {
  // The test on ?2 does not narrow by device; it gives the statement the second parameter that
  // DeleteNoting binds.
  return DeleteNoting(db, "SELECT token_hash FROM sessions WHERE player_id = ?1 AND ?2 IS NOT NULL",
                      "DELETE FROM sessions WHERE player_id = ?1 AND ?2 IS NOT NULL", playerId, "");
}

std::optional<IssuedTokens> IssueTokens(Engine::Sql::Database& db, const std::string& playerId,
                                        std::string_view device, int64_t nowMs, int64_t lifetimeSeconds) {
  // A new login on a device replaces its session: the one before keeps a
  // minute's grace for calls still in flight, anything older goes. Beyond a
  // few devices the oldest sessions go too, so logins cannot pile up rows.
  const std::string older =
      "SELECT token_hash FROM sessions WHERE player_id = ?1 AND device = ?2 AND expires_ms < ("
      "  SELECT MAX(expires_ms) FROM sessions WHERE player_id = ?1 AND device = ?2)";
  // The comparison is strict, so rows sharing the latest expiry survive. Both tokens of one login
  // are stored with the same expiry and therefore stay or go together here.
  if (!DeleteNoting(db, older.c_str(), ("DELETE FROM sessions WHERE token_hash IN (" + older + ")").c_str(), playerId,
                    device)) {
    return std::nullopt;
  }
  // The survivors are noted too: their expiry is about to shrink, and a copy in memory would still
  // carry the later one.
  if (!Note(db, "SELECT token_hash FROM sessions WHERE player_id = ?1 AND device = ?2", playerId, device)) {
    return std::nullopt;
  }
  // MIN only ever shortens: a session with a day left drops to 60 seconds, one with 10 seconds
  // left keeps its 10.
  auto grace = db.Prepare("UPDATE sessions SET expires_ms = MIN(expires_ms, ?3) WHERE player_id = ?1 AND device = ?2");
  grace.Bind(1, playerId).Bind(2, device).Bind(3, nowMs + kReplacedSessionGraceMs);
  if (!grace.Run()) return std::nullopt;
  // With a cap of 8 this keeps 2 * 7 = 14 rows, leaving room for the pair stored below: 16 in all.
  const std::string keep = std::to_string(2 * (kMaxSessionsPerPlayer - 1));  // two tokens per session
  // LIMIT -1 means no limit, so everything past the offset is picked. Ordering ties by token_hash
  // makes the noting and the deleting statement pick the same rows.
  const std::string oldest =
      "SELECT token_hash FROM sessions WHERE player_id = ?1 AND ?2 IS NOT NULL "
      "ORDER BY expires_ms DESC, token_hash LIMIT -1 OFFSET " + keep;
  if (!DeleteNoting(db, oldest.c_str(),
                    ("DELETE FROM sessions WHERE token_hash IN (" + oldest + ")").c_str(), playerId, device)) {
    return std::nullopt;
  }
  IssuedTokens tokens;
  tokens.ExpiresMs = nowMs + lifetimeSeconds * 1000;
  // The player id prefix only helps reading logs; the random part is the secret.
  const std::string sessionSecret = Engine::Net::RandomHex(kTokenBytes);
  const std::string entitySecret = Engine::Net::RandomHex(kTokenBytes);
  // Checked before either token is stored, so a failed random source cannot yield a guessable
  // ticket made of the player id alone.
  if (sessionSecret.empty() || entitySecret.empty()) return std::nullopt;
  tokens.SessionTicket = playerId + "-" + sessionSecret;
  tokens.EntityToken = entitySecret;
  if (!Store(db, tokens.SessionTicket, TokenKind::Session, playerId, device, tokens.ExpiresMs)) return std::nullopt;
  if (!Store(db, tokens.EntityToken, TokenKind::Entity, playerId, device, tokens.ExpiresMs)) return std::nullopt;
  return tokens;
}

std::optional<std::string> PlayerForToken(Engine::Sql::Database& db, std::string_view token, TokenKind kind,
                                          int64_t nowMs) {
  // The length is bounded before hashing, so an oversized header or field costs no digest and no
  // query.
  if (token.empty() || token.size() > 256) return std::nullopt;
  auto st = db.Prepare("SELECT player_id, expires_ms FROM sessions WHERE token_hash = ?1 AND kind = ?2");
  st.Bind(1, TokenHash(token)).Bind(2, KindNumber(kind));
  if (!st.Step()) return std::nullopt;
  // The expiry moment itself is already too late: a token with expires_ms 5000 is refused when
  // nowMs is 5000.
  if (st.Int(1) <= nowMs) return std::nullopt;
  return st.Text(0);
}

std::optional<TokenRecord> FindToken(Engine::Sql::Database& db, const std::string& tokenHash) {
  // Filters by neither kind nor expiry, so the caller has to compare both before accepting the
  // token.
  auto st = db.Prepare("SELECT player_id, kind, expires_ms FROM sessions WHERE token_hash = ?1");
  st.Bind(1, tokenHash);
  if (!st.Step()) return std::nullopt;
  return TokenRecord{st.Text(0), st.Int(1) == 0 ? TokenKind::Session : TokenKind::Entity, st.Int(2)};
}

// Uses the same boundary as PlayerForToken, so it removes only rows that function already refuses.
// Their hashes are not noted as revoked.
void PurgeExpiredTokens(Engine::Sql::Database& db, int64_t nowMs) {
  auto st = db.Prepare("DELETE FROM sessions WHERE expires_ms <= ?1");
  st.Bind(1, nowMs);
  st.Run();
}

}  // namespace Server
