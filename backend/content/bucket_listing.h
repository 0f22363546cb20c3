#pragma once
// The storage service's bucket listing (ListObjectsV2 XML): what the size
// check reads to add up the packages a start must download.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/content/content_manifest.h"

namespace Orrindale {

struct BucketItem {
  std::string Key;
  std::string LastModified;
  std::string ETag;
  int64_t Size = 0;
  std::string StorageClass;
};

struct ListBucketResult {
  std::string Name;
  std::string Prefix;
  int32_t KeyCount = 0;
  int32_t MaxKeys = 0;
  bool IsTruncated = false;
  std::string NextContinuationToken;
  std::vector<BucketItem> Contents;
  std::string Xmlns;
};

inline constexpr std::string_view BucketXmlns = "http://s3.amazonaws.com/doc/2006-03-01/";

// False with `error` set when the text is not a listing.
bool ParseListBucketResult(std::string_view xml, ListBucketResult& out, std::string& error);
std::string WriteListBucketResult(const ListBucketResult& listing);

// Adds up the sizes of the listed packages the manifest knows and the cache
// lacks. Keys ending in ".manifest" or in `platform` (the manifest package)
// are skipped; the package name is the part of a key after its last '/'.
// `isCached(name, hash)` answers the cache question; `logLine` gets the
// per-package "Is bundle {0} cached: {1}" lines.
int64_t BundleSizeToDownload(const std::vector<BucketItem>& contents, const ContentManifest& manifest,
                             std::string_view platform,
                             const std::function<bool(const std::string&, const std::string&)>& isCached,
                             const std::function<void(const std::string&)>& logLine);

}  // namespace Orrindale
