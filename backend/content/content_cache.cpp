/*
 * Keeps downloaded packages on disk and hands them back only when their bytes still match the hash
 * they are filed under. Load and Store both go through PathFor, which refuses names and hashes
 * unfit for a path, and both hash the bytes, on the way out as well as in. The object holds just
 * the root folder, so the state lives on disk and const methods can still delete files.
 */
#include "engine/core/file_io.h"
#include "backend/content/content_cache.h"

#include <fstream>

#include "backend/content/content_manifest.h"
#include "engine/content/package_file.h"
#include "engine/core/log.h"
#include "engine/net/crypto.h"

namespace Orrindale {
namespace fs = std::filesystem;

namespace {

std::string HashOf(const std::vector<uint8_t>& bytes) {
  return Engine::Net::Sha256Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

// `out` is set only on true, so callers have to test the result before they use the path.
bool ContentCache::PathFor(std::string_view name, std::string_view hash, fs::path& out) const {
  if (!Engine::Content::IsValidPackageName(name) || !IsValidContentHash(hash)) return false;
  out = root_ / std::string(name) / std::string(hash);
  return true;
}

uint64_t ContentCache::OccupiedBytes() const {
  std::error_code ec;
  uint64_t total = 0;
  // A cache that was never written has no folder yet and counts as 0 bytes.
  if (!fs::is_directory(root_, ec)) return 0;
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  }
  return total;
}

// Reads and hashes the whole file, so it costs as much as Load and likewise removes a damaged
// copy.
bool ContentCache::IsVersionCached(std::string_view name, std::string_view hash) const {
  std::vector<uint8_t> bytes;
  return Load(name, hash, bytes);
}

bool ContentCache::Load(std::string_view name, std::string_view hash, std::vector<uint8_t>& bytes) const {
  fs::path path;
  if (!PathFor(name, hash, path)) return false;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  if (!Engine::ReadFileBytes(path, bytes)) return false;
  // Catches a file that was cut short or altered after it was stored; the next check then finds
  // nothing and reports the package as not cached.
  if (HashOf(bytes) != hash) {
    Engine::Log::Warning("Cached asset bundle `" + std::string(name) + "` does not match its hash; removing it");
    fs::remove(path, ec);
    bytes.clear();
    return false;
  }
  return true;
}

bool ContentCache::Store(std::string_view name, std::string_view hash, const std::vector<uint8_t>& bytes,
                         std::string& error) const {
  fs::path path;
  if (!PathFor(name, hash, path)) {
    error = "invalid package name or hash";
    return false;
  }
  if (HashOf(bytes) != hash) {
    error = "the bytes do not match the manifest hash";
    return false;
  }
  std::error_code ec;
  // A folder that already exists is no error here.
  fs::create_directories(path.parent_path(), ec);
  if (ec) {
    error = "cannot create " + path.parent_path().string() + ": " + ec.message();
    return false;
  }
  // The new file is in place before the older ones go, so a failed write leaves the previous
  // version on disk.
  if (!Engine::WriteFileAtomically(path, bytes, error)) return false;
  // Only the newest version of a package is kept.
  for (const auto& entry : fs::directory_iterator(path.parent_path(), ec))
    if (entry.path() != path) fs::remove(entry.path(), ec);
  return true;
}

void ContentCache::Clear() const {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

}  // namespace Orrindale
