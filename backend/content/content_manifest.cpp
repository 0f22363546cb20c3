/*
 * Reads the package manifest and answers lookups by package name. Parse checks each entry before
 * it takes over the list, so the lookups work on names and hashes that have passed and need no
 * checks of their own. One bad entry refuses the whole manifest, and until a Parse succeeds the
 * lookups find nothing.
 */
#include "backend/content/content_manifest.h"

#include <set>

#include <nlohmann/json.hpp>

#include "engine/content/package_file.h"
#include "engine/core/bounded_json.h"

namespace Orrindale {

// Upper-case digits are refused because hashes are compared as plain text elsewhere. The empty
// text fails too, which lets callers use this to spot the "" that GetAssetBundleHash returns for
// an unlisted package.
bool IsValidContentHash(std::string_view hash) {
  if (hash.size() != 64) return false;
  for (char c : hash)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool ContentManifest::Parse(std::string_view text, std::string& error) {
  // Cleared before the first check, so a failed Parse does not leave the previous manifest in use.
  packages_.clear();
  auto json = Engine::BoundedJson::Parse(text);
  if (!json.is_object() || !json.contains("Packages") || !json["Packages"].is_array()) {
    error = "the manifest is not valid JSON with a package list";
    return false;
  }
  // Entries gather here and reach packages_ only after the last one has passed; an early return
  // drops them.
  std::vector<ManifestEntry> packages;
  std::set<std::string> names;
  for (const auto& p : json["Packages"]) {
    if (!p.is_object() || !p.contains("Name") || !p["Name"].is_string() || !p.contains("Hash") ||
        !p["Hash"].is_string()) {
      error = "the manifest holds a package entry without a name or hash";
      return false;
    }
    ManifestEntry entry;
    entry.Name = p["Name"].get<std::string>();
    entry.Hash = p["Hash"].get<std::string>();
    // A name becomes a cache folder and part of a URL: "../x", "/etc/passwd"
    // or "a/b" must never get that far.
    if (!Engine::Content::IsValidPackageName(entry.Name)) {
      error = "the manifest names an invalid package: \"" + entry.Name + "\"";
      return false;
    }
    if (!IsValidContentHash(entry.Hash)) {
      error = "the manifest gives package `" + entry.Name + "` an invalid hash";
      return false;
    }
    // Lookups stop at the first match, so a second entry of the same name could never be found.
    if (!names.insert(entry.Name).second) {
      error = "the manifest lists package `" + entry.Name + "` twice";
      return false;
    }
    if (p.contains("Size") && !p["Size"].is_null()) {
      // 1024 passes; -1, 1024.5 and "1024" are refused. A missing or null size is allowed and
      // leaves 0.
      if (!p["Size"].is_number_unsigned()) {
        error = "the manifest gives package `" + entry.Name + "` a size that is not a whole number";
        return false;
      }
      entry.Size = p["Size"].get<uint64_t>();
    }
    if (p.contains("Dependencies") && !p["Dependencies"].is_null() && !p["Dependencies"].is_array()) {
      error = "the manifest gives package `" + entry.Name + "` dependencies that are not a list";
      return false;
    }
    // Dependencies are checked as names only; whether the manifest also lists those packages is
    // not tested here.
    if (p.contains("Dependencies") && p["Dependencies"].is_array()) {
      for (const auto& d : p["Dependencies"]) {
        if (!d.is_string() || !Engine::Content::IsValidPackageName(d.get_ref<const std::string&>())) {
          error = "the manifest gives package `" + entry.Name + "` an invalid dependency";
          return false;
        }
        entry.Dependencies.push_back(d.get<std::string>());
      }
    }
    packages.push_back(std::move(entry));
  }
  packages_ = std::move(packages);
  return true;
}

std::vector<std::string> ContentManifest::GetAllAssetBundles() const {
  std::vector<std::string> names;
  for (const auto& p : packages_) names.push_back(p.Name);
  return names;
}

// The pointer leads into packages_ and is no longer valid after the next Parse or once the
// manifest is gone. The search is linear.
const ManifestEntry* ContentManifest::Find(std::string_view name) const {
  for (const auto& p : packages_)
    if (p.Name == name) return &p;
  return nullptr;
}

std::string ContentManifest::GetAssetBundleHash(std::string_view name) const {
  const ManifestEntry* entry = Find(name);
  return entry ? entry->Hash : std::string();
}

// Returns the entry's own list without following it: if a lists b and b lists c, asking for a
// gives b alone. An unlisted package gives an empty list, the same as one without dependencies.
std::vector<std::string> ContentManifest::GetAllDependencies(std::string_view name) const {
  const ManifestEntry* entry = Find(name);
  return entry ? entry->Dependencies : std::vector<std::string>{};
}

}  // namespace Orrindale
