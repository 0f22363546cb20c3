// The package manifest and the storage listing come from the content server:
// any bytes must be refused with an error or give entries that are safe to
// turn into paths and URLs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "backend/content/bucket_listing.h"
#include "backend/content/content_manifest.h"
#include "engine/content/package_file.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (Engine::Log::SetConsoleEnabled(false), true);
  (void)quiet;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  if (data[0] % 2 == 0) {
    Orrindale::ContentManifest manifest;
    if (manifest.Parse(text, error)) {
      for (const auto& entry : manifest.Packages()) {
        if (!Engine::Content::IsValidPackageName(entry.Name) || !Orrindale::IsValidContentHash(entry.Hash)) std::abort();
        (void)manifest.GetAllDependencies(entry.Name);
      }
    } else if (error.empty()) {
      std::abort();
    }
  } else {
    Orrindale::ListBucketResult listing;
    if (!Orrindale::ParseListBucketResult(text, listing, error) && error.empty()) std::abort();
  }
  return 0;
}
