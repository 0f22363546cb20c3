/*
 * Turns the storage service's listing XML into a record and back, and adds up how many bytes a
 * start still has to download. Parsing fills the item list, whose keys and sizes the size check
 * then matches against the manifest's hashes and the caller's cache test. The sum covers just the
 * items passed in; a truncated listing has more behind its continuation token.
 */
#include "backend/content/bucket_listing.h"

#include <charconv>
#include <sstream>

#include <fmt/format.h>
#include <pugixml.hpp>

namespace Orrindale {
namespace {

// The whole text has to be a number: "12" passes, while "", " 12", "12kb" and a value too large
// for T fail. After a failure `out` is not to be relied on, since "12kb" has already stored 12.
template <class T>
bool ParseNumber(const char* text, T& out) {
  std::string_view s(text);
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

bool ParseListBucketResult(std::string_view xml, ListBucketResult& out, std::string& error) {
  // Clears what an earlier parse left, so a reused record never mixes two listings.
  out = ListBucketResult{};
  pugi::xml_document doc;
  // No entity expansion beyond the XML basics; pugixml never fetches anything.
  pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default);
  if (!parsed) {
    error = std::string("the listing is not XML: ") + parsed.description();
    return false;
  }
  pugi::xml_node root = doc.child("ListBucketResult");
  if (!root) {
    error = "the listing has no ListBucketResult";
    return false;
  }
  out.Xmlns = root.attribute("xmlns").value();
  out.Name = root.child_value("Name");
  out.Prefix = root.child_value("Prefix");
  out.NextContinuationToken = root.child_value("NextContinuationToken");
  // The results of both count reads are ignored: a bad count does not reject the listing, unlike a
  // bad item size below.
  if (root.child("KeyCount")) ParseNumber(root.child_value("KeyCount"), out.KeyCount);
  if (root.child("MaxKeys")) ParseNumber(root.child_value("MaxKeys"), out.MaxKeys);
  // The comparison is exact, so a missing element or "True" reads as false.
  out.IsTruncated = std::string_view(root.child_value("IsTruncated")) == "true";
  for (pugi::xml_node item : root.children("Contents")) {
    BucketItem entry;
    entry.Key = item.child_value("Key");
    entry.LastModified = item.child_value("LastModified");
    entry.ETag = item.child_value("ETag");
    entry.StorageClass = item.child_value("StorageClass");
    // A missing Size reads as "" and fails like a malformed one. The listing is then refused as a
    // whole, because a skipped item would make the download total too small.
    if (!ParseNumber(item.child_value("Size"), entry.Size) || entry.Size < 0) {
      error = "the listing gives " + entry.Key + " an invalid size";
      return false;
    }
    out.Contents.push_back(std::move(entry));
  }
  return true;
}

std::string WriteListBucketResult(const ListBucketResult& listing) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = doc.append_child("ListBucketResult");
  // The temporary string lives until the end of this statement, long enough for the attribute to
  // copy its text.
  root.append_attribute("xmlns") = listing.Xmlns.empty() ? std::string(BucketXmlns).c_str() : listing.Xmlns.c_str();
  root.append_child("Name").text() = listing.Name.c_str();
  root.append_child("Prefix").text() = listing.Prefix.c_str();
  root.append_child("KeyCount").text() = listing.KeyCount;
  root.append_child("MaxKeys").text() = listing.MaxKeys;
  root.append_child("IsTruncated").text() = listing.IsTruncated ? "true" : "false";
  // Written only when there is a next page; the parser reads a missing token back as empty, so the
  // round trip holds.
  if (!listing.NextContinuationToken.empty())
    root.append_child("NextContinuationToken").text() = listing.NextContinuationToken.c_str();
  for (const auto& item : listing.Contents) {
    pugi::xml_node node = root.append_child("Contents");
    node.append_child("Key").text() = item.Key.c_str();
    node.append_child("LastModified").text() = item.LastModified.c_str();
    node.append_child("ETag").text() = item.ETag.c_str();
    node.append_child("Size").text() = static_cast<long long>(item.Size);
    node.append_child("StorageClass").text() = item.StorageClass.c_str();
  }
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw);
  return out.str();
}

int64_t BundleSizeToDownload(const std::vector<BucketItem>& contents, const ContentManifest& manifest,
                             std::string_view platform,
                             const std::function<bool(const std::string&, const std::string&)>& isCached,
                             const std::function<void(const std::string&)>& logLine) {
  int64_t total = 0;
  for (const auto& item : contents) {
    std::string_view key = item.Key;
    // `platform` must not be empty: each key ends with an empty text, so the total would be 0.
    if (key.ends_with(".manifest") || key.ends_with(platform)) continue;
    // "game/1.0/town-world" gives "town-world"; a key without a slash is taken whole.
    auto slash = key.rfind('/');
    std::string name(slash == std::string_view::npos ? key : key.substr(slash + 1));
    std::string hash = manifest.GetAssetBundleHash(name);
    if (!IsValidContentHash(hash)) continue;  // a package the manifest does not know
    bool cached = isCached(name, hash);
    if (logLine) logLine(fmt::format("Is bundle {0} cached: {1}", name, cached ? "yes" : "no"));
    // With items of 100 and 40 bytes, both in the manifest and only the first cached, the total is
    // 40.
    if (!cached) total += item.Size;
  }
  return total;
}

}  // namespace Orrindale
