/*
 * Answers token lookups from a map behind a reader-writer lock: lookups share it, changes hold it
 * alone. A caller reads the generation, then the database, then stores; a revocation in between
 * raises the number, so the late store is dropped instead of bringing a revoked token back.
 */
#include "server/core/session_cache.h"

#include <mutex>

namespace Server {

namespace {
// Far more live sessions than a local backend sees; past it the cache starts over.
constexpr size_t kMaxEntries = 200'000;
}  // namespace

std::optional<SessionCache::Entry> SessionCache::Find(const std::string& key) const {
  std::shared_lock lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

uint64_t SessionCache::Generation() const {
  std::shared_lock lock(mutex_);
  return generation_;
}

void SessionCache::Put(const std::string& key, Entry entry, uint64_t generation) {
  std::unique_lock lock(mutex_);
  // For example, a caller reads generation 4, a revocation makes it 5, and the Put carrying 4
  // stores nothing.
  if (generation != generation_) return;
  if (entries_.size() >= kMaxEntries) entries_.clear();
  entries_[key] = std::move(entry);
}

void SessionCache::Revoke(const std::vector<std::string>& keys) {
  std::unique_lock lock(mutex_);
  // Raised even when none of the keys is cached, since a reader may be about to store one of them.
  ++generation_;
  for (const auto& key : keys) entries_.erase(key);
}

void SessionCache::DropExpired(int64_t nowMs) {
  std::unique_lock lock(mutex_);
  std::erase_if(entries_, [nowMs](const auto& item) { return item.second.ExpiresMs <= nowMs; });
}

}  // namespace Server
