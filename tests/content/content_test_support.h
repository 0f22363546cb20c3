#pragma once
// Shared by the content suite: where the content build put its packages, and
// small packages made on the spot.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/content/package_file.h"
#include "engine/core/device.h"

namespace ContentTests {

// build/<preset>: VIDHOUSE_BUILD_DIR, else found from this program's place
// (build/<preset>/tests/content/vidhouse_content_tests).
inline std::filesystem::path BuildFolder() {
  if (const char* build = std::getenv("VIDHOUSE_BUILD_DIR"); build && *build) return build;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(".") : exe.parent_path().parent_path().parent_path();
}

// build/<preset>/content-out: the content folder the local backend serves.
inline std::filesystem::path BuiltContentRoot() { return BuildFolder() / "content-out"; }

inline std::filesystem::path BuiltPackagesFolder() {
  return BuiltContentRoot() / Engine::Device::AppVersion() / Engine::Device::PlatformName();
}

inline std::string ManifestJson(const std::string& packagesArray) {
  return "{\"Version\":\"1.0.0\",\"Platform\":\"Linux\",\"Packages\":" + packagesArray + "}";
}

inline std::vector<uint8_t> ManifestPackage(const std::string& platform, const std::string& json) {
  Engine::Content::PackageWriter writer(platform);
  writer.AddAsset("Manifest", "manifest", json);
  return writer.Serialize();
}

}  // namespace ContentTests
