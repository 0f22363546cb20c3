/*
 * Checks an on-disk package cache that files bytes under a package name and their content hash.
 * Each test makes its own temporary folder, stores bytes through Store and then asks
 * IsVersionCached, Load or OccupiedBytes what was kept. Verification happens both ways: Store
 * refuses bytes that do not fit the given hash, and a lookup rejects and deletes a file that has
 * changed since. Name and hash both become parts of a path, so either one can be refused.
 */
#include "backend/content/content_cache.h"

#include <fstream>

#include <gtest/gtest.h>

#include "engine/content/package_file.h"
#include "tests/support/test_support.h"

namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ContentCache, StoresByNameAndHashAndVerifiesOnLoad) {
  TestSupport::TempDir dir;
  TestSupport::LogCapture log;
  Orrindale::ContentCache cache(dir.Path() / "cache");
  EXPECT_EQ(cache.OccupiedBytes(), 0u);
  auto bytes = Bytes("package bytes");
  std::string hash = Engine::Content::HashBytes(bytes);
  EXPECT_FALSE(cache.IsVersionCached("common", hash));
  std::string error;
  ASSERT_TRUE(cache.Store("common", hash, bytes, error)) << error;
  EXPECT_TRUE(cache.IsVersionCached("common", hash));
  EXPECT_EQ(cache.OccupiedBytes(), bytes.size());
  std::vector<uint8_t> loaded;
  ASSERT_TRUE(cache.Load("common", hash, loaded));
  EXPECT_EQ(loaded, bytes);

  // A damaged copy is not a cached version: it is removed so the next start fetches it again.
  {
    // The replacement has the same length as "package bytes", so a size check could not notice it;
    // only hashing the content can. The surrounding block closes the stream, which puts the bytes
    // on disk before the cache looks.
    std::ofstream out(dir.Path() / "cache" / "common" / hash, std::ios::binary | std::ios::trunc);
    out << "package bytez";
  }
  // This query has a side effect: finding the mismatch, it deletes the file and logs the reason,
  // as the next two checks confirm.
  EXPECT_FALSE(cache.IsVersionCached("common", hash));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "cache" / "common" / hash));
  EXPECT_TRUE(log.Contains("does not match its hash"));
}

TEST(ContentCache, RefusesBytesThatDoNotMatchAndNamesThatArePaths) {
  TestSupport::TempDir dir;
  Orrindale::ContentCache cache(dir.Path() / "cache");
  auto bytes = Bytes("abc");
  std::string hash = Engine::Content::HashBytes(bytes);
  std::string error;
  // The hash belongs to "abd" while the bytes are "abc", so the name is fine and only the content
  // check can refuse.
  EXPECT_FALSE(cache.Store("common", Engine::Content::HashBytes(Bytes("abd")), bytes, error));
  // From here the bytes are acceptable and a path part is at fault: first the package name,
  // relative and then absolute, and last the hash, which is a file name in the cache and must not
  // climb out either.
  EXPECT_FALSE(cache.Store("../escape", hash, bytes, error));
  EXPECT_FALSE(cache.Store("/tmp/x", hash, bytes, error));
  EXPECT_FALSE(cache.Store("common", "../../x", bytes, error));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "escape"));
  EXPECT_EQ(cache.OccupiedBytes(), 0u);
}

TEST(ContentCache, KeepsOnlyTheNewestVersionOfAPackage) {
  TestSupport::TempDir dir;
  Orrindale::ContentCache cache(dir.Path() / "cache");
  auto v1 = Bytes("one"), v2 = Bytes("two");
  std::string error;
  ASSERT_TRUE(cache.Store("common", Engine::Content::HashBytes(v1), v1, error));
  // Storing the second version must drop the first one of the same package, so an update does not
  // leave old bytes behind.
  ASSERT_TRUE(cache.Store("common", Engine::Content::HashBytes(v2), v2, error));
  EXPECT_FALSE(cache.IsVersionCached("common", Engine::Content::HashBytes(v1)));
  EXPECT_TRUE(cache.IsVersionCached("common", Engine::Content::HashBytes(v2)));
}

}  // namespace
