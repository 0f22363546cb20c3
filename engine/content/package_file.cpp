/*
 * Writes and reads the binary package format: a fixed header, a JSON index, then all asset bytes
 * back to back. The writer assigns each asset its offset as it is added, and serialising must
 * append the bytes in that same order. The reader checks the whole index before it stores
 * anything, and later lookups rely on those checks instead of repeating them. Entries and byte
 * views stay tied to the file object, while the byte buffer itself can be shared beyond it.
 */
#include "engine/core/file_io.h"
#include "engine/content/package_file.h"

#include <cstring>
#include <fstream>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/bounded_json.h"
#include "engine/net/crypto.h"

namespace Engine::Content {
namespace {

// Four bytes each for the magic, the version and the index length.
constexpr size_t HeaderBytes = 12;

// Lowest byte first, whatever the machine's own order: 0x0102 is written as 02 01 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetU32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift. Without the cast it would become a signed
  // int, and a top byte of 0x80 or more would be shifted into the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// Offsets count from the end of the index, not from the start of the file. After a first asset of
// 10 bytes at offset 0, the next gets offset 10. `entries_` and `blobs_` grow together and must
// stay in the same order.
bool PackageWriter::AddAsset(std::string type, std::string name, std::vector<uint8_t> bytes) {
  if (!IsValidAssetName(type) || !IsValidAssetName(name)) return false;
  for (const auto& e : entries_)
    if (e.Type == type && e.Name == name) return false;
  uint64_t offset = 0;
  if (!entries_.empty()) offset = entries_.back().Offset + entries_.back().Size;
  // The size has to be taken here, before the next statement moves the bytes away.
  entries_.push_back(PackageEntry{std::move(type), std::move(name), offset, bytes.size()});
  blobs_.push_back(std::move(bytes));
  return true;
}

bool PackageWriter::AddAsset(std::string type, std::string name, std::string_view bytes) {
  return AddAsset(std::move(type), std::move(name), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> PackageWriter::Serialize() const {
  nlohmann::json index;
  index["Name"] = name_;
  index["Dependencies"] = dependencies_;
  auto& assets = index["Assets"] = nlohmann::json::array();
  for (const auto& e : entries_)
    assets.push_back({{"Type", e.Type}, {"Name", e.Name}, {"Offset", e.Offset}, {"Size", e.Size}});
  std::string text = index.dump();
  std::vector<uint8_t> out(PackageMagic, PackageMagic + 4);
  PutU32(out, PackageFormatVersion);
  PutU32(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
  // Offsets do not depend on the index length, so the index can be built first. With an index of
  // 100 bytes the assets start at 112, and an asset at offset 10 lies at byte 122.
  for (const auto& blob : blobs_) out.insert(out.end(), blob.begin(), blob.end());
  return out;
}

bool PackageWriter::WriteFile(const std::filesystem::path& path, std::string& error) const {
  return WriteFileAtomically(path, Serialize(), error);
}

// Old contents are dropped first and new ones are collected in locals, so a failed parse leaves an
// object without a name or assets, not a half-filled one.
bool PackageFile::Parse(std::vector<uint8_t> bytes, std::string& error) {
  name_.clear();
  dependencies_.clear();
  entries_.clear();
  // A new empty buffer, not null, because FileBytes dereferences the pointer. Anyone sharing the
  // earlier buffer keeps it.
  bytes_ = std::make_shared<const std::vector<uint8_t>>();
  if (bytes.size() < HeaderBytes || std::memcmp(bytes.data(), PackageMagic, 4) != 0) {
    error = "not a content package (bad magic)";
    return false;
  }
  uint32_t version = GetU32(bytes.data() + 4);
  if (version != PackageFormatVersion) {
    error = "unsupported package format version " + std::to_string(version);
    return false;
  }
  uint32_t indexBytes = GetU32(bytes.data() + 8);
  // The size test above guarantees at least the header, so this subtraction cannot wrap around.
  if (indexBytes > MaxIndexBytes || indexBytes > bytes.size() - HeaderBytes) {
    error = "package index runs past the end of the file";
    return false;
  }
  auto index = BoundedJson::Parse(
      std::string_view(reinterpret_cast<const char*>(bytes.data()) + HeaderBytes, indexBytes));
  // Each `contains` must come before its `[]`, because on a non-const JSON object `[]` inserts a
  // null for a missing key.
  if (!index.is_object() || !index.contains("Name") || !index["Name"].is_string() || !index.contains("Assets") ||
      !index["Assets"].is_array()) {
    error = "package index is not valid";
    return false;
  }
  std::string name = index["Name"].get<std::string>();
  if (!IsValidPackageName(name)) {
    error = "package index holds an invalid package name";
    return false;
  }
  std::vector<std::string> dependencies;
  if (auto it = index.find("Dependencies"); it != index.end()) {
    if (!it->is_array()) {
      error = "package dependencies are not a list";
      return false;
    }
    for (const auto& d : *it) {
      if (!d.is_string() || !IsValidPackageName(d.get_ref<const std::string&>())) {
        error = "package names an invalid dependency";
        return false;
      }
      dependencies.push_back(d.get<std::string>());
    }
  }
  const size_t blobStart = HeaderBytes + indexBytes;
  const uint64_t blobBytes = bytes.size() - blobStart;
  if (index["Assets"].size() > MaxAssetsPerPackage) {
    error = "package holds too many assets";
    return false;
  }
  std::vector<PackageEntry> entries;
  std::set<std::pair<std::string, std::string>> seen;
  for (const auto& a : index["Assets"]) {
    if (!a.is_object() || !a.contains("Type") || !a["Type"].is_string() || !a.contains("Name") ||
        !a["Name"].is_string() || !a.contains("Offset") || !a["Offset"].is_number_unsigned() ||
        !a.contains("Size") || !a["Size"].is_number_unsigned()) {
      error = "package index holds a malformed asset entry";
      return false;
    }
    PackageEntry e{a["Type"].get<std::string>(), a["Name"].get<std::string>(), a["Offset"].get<uint64_t>(),
                   a["Size"].get<uint64_t>()};
    if (!IsValidAssetName(e.Type) || !IsValidAssetName(e.Name)) {
      error = "package index holds an invalid asset name";
      return false;
    }
    // Written as a subtraction because Offset + Size could wrap around. With 100 asset bytes,
    // offset 90 and size 2^64 - 1 would add up to 89 and seem to fit; here the size is compared
    // with 100 - 90 = 10 and refused. An empty asset at offset 100 is accepted.
    if (e.Offset > blobBytes || e.Size > blobBytes - e.Offset) {
      error = "asset " + e.Type + " '" + e.Name + "' runs past the end of the package";
      return false;
    }
    // Find returns the first match, so a second entry with the same type and name could never be
    // reached.
    if (!seen.emplace(e.Type, e.Name).second) {
      error = "package holds asset " + e.Type + " '" + e.Name + "' twice";
      return false;
    }
    entries.push_back(std::move(e));
  }
  // Nothing can be refused from here on, so the members are replaced together.
  name_ = std::move(name);
  dependencies_ = std::move(dependencies);
  entries_ = std::move(entries);
  bytes_ = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  blobStart_ = blobStart;
  return true;
}

// If the file cannot be read, Parse is not called and the object keeps its earlier contents.
bool PackageFile::ReadFile(const std::filesystem::path& path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!Engine::ReadFileBytes(path, bytes)) {
    error = "cannot read " + path.string();
    return false;
  }
  return Parse(std::move(bytes), error);
}

// The pointer leads into `entries_` and is valid until the next Parse.
const PackageEntry* PackageFile::Find(std::string_view type, std::string_view name) const {
  for (const auto& e : entries_)
    if (e.Type == type && e.Name == name) return &e;
  return nullptr;
}

// Does no range check: the entry must come from this object, whose Parse has already checked it.
std::string_view PackageFile::Bytes(const PackageEntry& entry) const {
  return std::string_view(reinterpret_cast<const char*>(bytes_->data()) + blobStart_ + entry.Offset, entry.Size);
}

std::string HashBytes(std::string_view bytes) { return Engine::Net::Sha256Hex(bytes); }

std::string HashBytes(const std::vector<uint8_t>& bytes) {
  return HashBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace Engine::Content
