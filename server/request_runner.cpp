// How a request reaches the database: who it is for (the token's player) and
// on which connection it runs (a reader first, the writer when it writes).
#include <chrono>
#include <mutex>

#include "server/local_server_impl.h"

namespace Server {
namespace {

int64_t SystemNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t LocalServer::Impl::Now() const { return settings.NowMs ? settings.NowMs() : SystemNowMs(); }

void LocalServer::Impl::Maintenance(Engine::Sql::Database& db) {
  const int64_t now = Now();
  if (now - lastPurgeMs < 60'000 && now >= lastPurgeMs) return;
  lastPurgeMs = now;
  PurgeExpiredTokens(db, now);
  auto codes = db.Prepare("DELETE FROM used_auth_codes WHERE expires_ms <= ?1");
  codes.Bind(1, now);
  codes.Run();
  sessions.DropExpired(now);
}

void LocalServer::Impl::AfterGroup(bool committed) {
  std::vector<std::string> revoked = TakeRevokedTokenHashes();
  if (committed && !revoked.empty()) sessions.Revoke(revoked);
}

std::optional<std::string> LocalServer::Impl::Authenticate(std::string_view token, TokenKind kind, int64_t now) {
  if (token.empty() || token.size() > 256) return std::nullopt;
  const std::string hash = TokenHash(token);
  std::optional<SessionCache::Entry> entry = sessions.Find(hash);
  if (!entry) {
    const uint64_t generation = sessions.Generation();
    std::optional<TokenRecord> record;
    auto read = [&](Engine::Sql::Database& db) { record = FindToken(db, hash); };
    if (pool.HasReaders()) pool.Read(read);
    else pool.Write([&](Engine::Sql::Database& db) { read(db); return true; });
    if (!record) return std::nullopt;
    entry = SessionCache::Entry{record->PlayerId, static_cast<int>(record->Kind), record->ExpiresMs};
    sessions.Put(hash, *entry, generation);
  }
  if (entry->Kind != static_cast<int>(kind) || entry->ExpiresMs <= now) return std::nullopt;
  return entry->PlayerId;
}

LocalServer::Impl::WriterHistory* LocalServer::Impl::FindWriter(std::string_view key) {
  std::shared_lock lock(writersMutex);
  auto it = writers.find(key);
  return it == writers.end() ? nullptr : it->second.get();
}

LocalServer::Impl::WriterHistory& LocalServer::Impl::AddWriter(std::string_view key) {
  std::unique_lock lock(writersMutex);
  auto it = writers.find(key);
  if (it == writers.end()) it = writers.emplace(std::string(key), std::make_unique<WriterHistory>()).first;
  return *it->second;
}

bool LocalServer::Impl::RunRequest(std::string_view routeKey, const std::function<bool(Engine::Sql::Database&)>& work) {
  WriterHistory* history = FindWriter(routeKey);
  const bool straightToWriter = history && history->WritesInARow.load(std::memory_order_relaxed) >= kWriterStreak &&
                                history->Calls.fetch_add(1, std::memory_order_relaxed) % kWriterRecheck != 0;
  if (pool.HasReaders() && !straightToWriter) {
    const auto outcome = pool.Read([&](Engine::Sql::Database& db) { work(db); });
    ForgetRevokedTokenHashes();
    if (outcome == DatabasePool::ReadOutcome::Done) {
      if (history) history->WritesInARow.store(0, std::memory_order_relaxed);
      return true;
    }
    if (outcome == DatabasePool::ReadOutcome::NeedsWriter) {
      if (!history) history = &AddWriter(routeKey);
      history->WritesInARow.fetch_add(1, std::memory_order_relaxed);
    }
  }
  const auto outcome = pool.Write(work);
  return !outcome.Kept || outcome.Committed;
}

bool LocalServer::Impl::InTransaction(const std::function<bool(Engine::Sql::Database&)>& work) {
  const auto outcome = pool.Write(work);
  return outcome.Kept && outcome.Committed;
}

ClientResult LocalServer::Impl::RunClientWork(std::string_view routeKey, const std::string& playerId, int64_t now,
                                              const ClientWork& work) {
  ClientResult result;
  const bool committed = RunRequest(routeKey, [&](Engine::Sql::Database& db) {
    RequestContext ctx{playerId, db, settings, now};
    result = work(ctx);
    return result.Ok;
  });
  if (result.Ok && !committed) {
    result = ClientError(Backend::BackendErrorCode::InternalError, "InternalError", "The request could not be stored");
  }
  return result;
}

}  // namespace Server
