#pragma once
// The content package file: one file per package, written by the content
// build (tools/content) and read by the game. Layout (all integers little-endian):
//
//   offset 0   "VHPK"                      magic
//   offset 4   u32 format version (1)
//   offset 8   u32 index length N
//   offset 12  N bytes of index JSON:
//              {"Name":"common","Dependencies":["..."],
//               "Assets":[{"Type":"Texture","Name":"common_0","Offset":0,"Size":123}, ...]}
//   offset 12+N  the asset bytes; an asset's bytes start at 12+N+Offset
//
// The manifest hash of a package is the SHA-256 of the whole file. The index is
// validated on reading (names, types, ranges inside the file), so a damaged or
// hostile file is refused with a message instead of read out of bounds.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Content {

inline constexpr char PackageMagic[4] = {'V', 'H', 'P', 'K'};
inline constexpr uint32_t PackageFormatVersion = 1;
// Upper bounds a sane package stays under; larger values mean a damaged file.
inline constexpr uint32_t MaxIndexBytes = 16u << 20;
inline constexpr size_t MaxAssetsPerPackage = 100000;

// Package names travel in manifests and URLs and become cache folder names:
// 1 to 64 characters of a-z, A-Z, 0-9, '-', '_' and '.', not starting with
// '.', so "../x", "/etc" or "a/b" can never become a path.
// Inline so that code outside the engine's content library (the backend's
// download and cache) can check names without linking it.
inline bool IsValidPackageName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.';
    if (!ok) return false;
  }
  return name.find("..") == std::string_view::npos;
}
// Asset names and types: 1 to 128 characters, no control characters, no '/' or '\\'.
inline bool IsValidAssetName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '/' || c == '\\') return false;
  }
  return true;
}

struct PackageEntry {
  std::string Type;  // "Texture", "SpriteAtlas", "Template", "Font", "Sound", "CurrencyDefinition", ...
  std::string Name;  // unique per type within the package
  uint64_t Offset = 0;
  uint64_t Size = 0;
};

// Builds a package in memory (the content build tool and tests).
class PackageWriter {
 public:
  explicit PackageWriter(std::string name) : name_(std::move(name)) {}
  void AddDependency(std::string package) { dependencies_.push_back(std::move(package)); }
  // False (and nothing added) for an invalid name or a duplicate type/name pair.
  bool AddAsset(std::string type, std::string name, std::vector<uint8_t> bytes);
  bool AddAsset(std::string type, std::string name, std::string_view bytes);
  // The whole file.
  std::vector<uint8_t> Serialize() const;
  // Writes the file atomically (temporary file, then rename). False with `error` set.
  bool WriteFile(const std::filesystem::path& path, std::string& error) const;

 private:
  std::string name_;
  std::vector<std::string> dependencies_;
  std::vector<PackageEntry> entries_;
  std::vector<std::vector<uint8_t>> blobs_;
};

// A parsed package file; holds the bytes it was read from.
class PackageFile {
 public:
  // False with `error` set when the bytes are not a well-formed package.
  bool Parse(std::vector<uint8_t> bytes, std::string& error);
  bool ReadFile(const std::filesystem::path& path, std::string& error);

  const std::string& Name() const { return name_; }
  const std::vector<std::string>& Dependencies() const { return dependencies_; }
  const std::vector<PackageEntry>& Entries() const { return entries_; }
  const PackageEntry* Find(std::string_view type, std::string_view name) const;
  // The asset's bytes (a view into the file's bytes, valid while this lives).
  std::string_view Bytes(const PackageEntry& entry) const;
  const std::vector<uint8_t>& FileBytes() const { return *bytes_; }
  // The file's bytes, shared: what is read from them later (a texture decoded
  // when first drawn) keeps them, whatever happens to the package.
  const std::shared_ptr<const std::vector<uint8_t>>& SharedFileBytes() const { return bytes_; }

 private:
  std::string name_;
  std::vector<std::string> dependencies_;
  std::vector<PackageEntry> entries_;
  std::shared_ptr<const std::vector<uint8_t>> bytes_ = std::make_shared<const std::vector<uint8_t>>();
  size_t blobStart_ = 0;
};

// SHA-256 of bytes as 64 lower-case hex digits (the manifest's package hash).
std::string HashBytes(std::string_view bytes);
std::string HashBytes(const std::vector<uint8_t>& bytes);

}  // namespace Engine::Content
