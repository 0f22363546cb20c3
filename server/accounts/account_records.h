#pragma once
// What the account handlers share: reading request members, the account and
// identity rows, and the JSON forms of player data and profiles.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/backend_errors.h"
#include "server/core/player_store.h"
#include "server/server_module.h"

namespace Server::Accounts {

inline constexpr size_t kMaxKeysPerUpdate = 10;
// Player data is the client's own writing: bounded per value and per player.
inline constexpr size_t kMaxValueBytes = 512 * 1024;
inline constexpr int64_t kMaxKeysPerPlayer = 100;
inline constexpr size_t kMaxKeyLength = 256;
inline constexpr size_t kMaxIdentityLength = 128;

ClientResult Invalid(std::string message);
ClientResult Failure(Backend::BackendErrorCode code, std::string error, std::string message);

// A text member: no value when absent; `bad` set when present but not text.
std::optional<std::string> TextMember(const Json& body, const char* name, bool& bad);
bool BoolMember(const Json& body, const char* name, bool fallback);
// A list of texts; false when present but not a list of texts.
bool KeyList(const Json& body, const char* name, std::vector<std::string>& keys);

std::string IsoTime(int64_t ms);
// Takes the entries: their values move into the reply.
Json DataJson(std::map<std::string, PlayerStore::Entry> entries, bool readOnly);

struct Account {
  std::string PlayerId;
  bool NewlyCreated = false;
  int64_t CreatedMs = 0;
  std::optional<int64_t> LastLoginMs;
};

std::optional<std::string> FindIdentity(Engine::Sql::Database& db, std::string_view kind, std::string_view identity);
bool LinkIdentity(Engine::Sql::Database& db, std::string_view kind, std::string_view identity,
                  const std::string& playerId);
// Finds the account for an identity, or creates it when asked to.
std::optional<Account> FindOrCreate(RequestContext& ctx, std::string_view kind, std::string_view identity,
                                    bool createAccount, ClientResult& error);
Json ProfileJson(RequestContext& ctx, const std::string& playerId, const Json& constraints);

}  // namespace Server::Accounts
