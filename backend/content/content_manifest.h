#pragma once
// The package manifest of one app version and platform: every package with
// its content hash (SHA-256 of the package file) and its dependencies.
// A manifest comes from the network, so every name and hash is checked here,
// before anything can turn it into a path or a URL.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Orrindale {

struct ManifestEntry {
  std::string Name;
  std::string Hash;  // 64 lower-case hex digits
  uint64_t Size = 0;
  std::vector<std::string> Dependencies;
};

class ContentManifest {
 public:
  // False with `error` set; the manifest is left empty then.
  bool Parse(std::string_view json, std::string& error);

  const std::vector<ManifestEntry>& Packages() const { return packages_; }
  std::vector<std::string> GetAllAssetBundles() const;
  const ManifestEntry* Find(std::string_view name) const;
  // The package's hash, or "" when the manifest does not list it.
  std::string GetAssetBundleHash(std::string_view name) const;
  std::vector<std::string> GetAllDependencies(std::string_view name) const;

 private:
  std::vector<ManifestEntry> packages_;
};

bool IsValidContentHash(std::string_view hash);

}  // namespace Orrindale
