#pragma once
// The versioned download cache: one file per package version, at
// <root>/<package name>/<hash>. A version counts as cached only when its
// bytes still hash to its name; a damaged file is removed so it is fetched
// again. Names and hashes are checked before they become paths.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Orrindale {

class ContentCache {
 public:
  explicit ContentCache(std::filesystem::path root) : root_(std::move(root)) {}
  const std::filesystem::path& Root() const { return root_; }

  // Bytes the cache occupies on disk.
  uint64_t OccupiedBytes() const;
  bool IsVersionCached(std::string_view name, std::string_view hash) const;
  // The cached bytes when present and intact; a damaged copy is removed.
  bool Load(std::string_view name, std::string_view hash, std::vector<uint8_t>& bytes) const;
  // Stores bytes that hash to `hash` (refused otherwise), replacing older
  // versions of the package. False with `error` set.
  bool Store(std::string_view name, std::string_view hash, const std::vector<uint8_t>& bytes,
             std::string& error) const;
  // Removes every cached package.
  void Clear() const;

 private:
  bool PathFor(std::string_view name, std::string_view hash, std::filesystem::path& out) const;
  std::filesystem::path root_;
};

}  // namespace Orrindale
