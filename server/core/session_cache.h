#pragma once
// Session tickets and entity tokens checked from memory: a token seen once is
// answered without the database until it expires or is revoked. Revocations
// (a replaced session, a revoked player) reach the cache after the commit
// that made them; a lookup that raced such a commit is not cached.
#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Server {

class SessionCache {
 public:
  struct Entry {
    std::string PlayerId;
    int Kind = 0;  // TokenKind, as a number
    int64_t ExpiresMs = 0;
  };

  // Found: the entry (possibly expired: the caller checks). Not found: no value.
  std::optional<Entry> Find(const std::string& key) const;
  // Taken before reading the database; Put keeps the entry only when no
  // revocation happened since.
  uint64_t Generation() const;
  void Put(const std::string& key, Entry entry, uint64_t generation);
  void Revoke(const std::vector<std::string>& keys);
  void DropExpired(int64_t nowMs);

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  uint64_t generation_ = 0;
};

}  // namespace Server
