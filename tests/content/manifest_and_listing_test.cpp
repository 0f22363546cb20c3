/*
 * Tests the two inputs that decide what the game downloads: the content manifest and the bucket
 * listing. The manifest tests feed JSON through the shared ManifestJson helper and check both the
 * accepted form and a table of refusals. The listing tests parse storage XML, write it out and
 * parse it again. The last test joins the two: listed keys are matched to manifest packages, and
 * the sizes of those that a callback reports as uncached are added up.
 */
#include <gtest/gtest.h>

#include "backend/content/bucket_listing.h"
#include "backend/content/content_manifest.h"
#include "tests/content/content_test_support.h"

namespace {

using Orrindale::BucketItem;
using Orrindale::ContentManifest;

// Both have the form the manifest accepts, 64 lower-case hex digits; the table below shows shorter
// and upper-case ones refused. They differ so that a hash returned for the wrong package fails the
// test.
const std::string HashA(64, 'a');
const std::string HashB(64, 'b');

ContentManifest TwoPackages() {
  ContentManifest manifest;
  std::string error;
  // EXPECT rather than ASSERT, because ASSERT macros need a function returning void. After a
  // failed parse the caller still runs, with whatever the manifest then holds.
  EXPECT_TRUE(manifest.Parse(ContentTests::ManifestJson(R"([{"Name":"common","Hash":")" + HashA +
                                                         R"(","Dependencies":[]},{"Name":"main-world","Hash":")" +
                                                         HashB + R"(","Dependencies":["common"]}])"),
                             error))
      << error;
  return manifest;
}

TEST(ContentManifest, ReadsPackagesHashesAndDependencies) {
  ContentManifest manifest = TwoPackages();
  EXPECT_EQ(manifest.GetAllAssetBundles(), (std::vector<std::string>{"common", "main-world"}));
  EXPECT_EQ(manifest.GetAssetBundleHash("main-world"), HashB);
  EXPECT_EQ(manifest.GetAllDependencies("main-world"), std::vector<std::string>{"common"});
  // An unknown name yields an empty string, so callers must test for that and not expect an
  // exception.
  EXPECT_EQ(manifest.GetAssetBundleHash("nope"), "");
}

TEST(ContentManifest, RefusesNamesThatCouldBecomePaths) {
  struct Case {
    const char* What;
    std::string Packages;
  } cases[] = {
      {"climbing name", R"([{"Name":"../x","Hash":")" + HashA + R"("}])"},
      {"absolute path", R"([{"Name":"/etc/passwd","Hash":")" + HashA + R"("}])"},
      {"nested path", R"([{"Name":"a/b","Hash":")" + HashA + R"("}])"},
      {"dot dot", R"([{"Name":"..","Hash":")" + HashA + R"("}])"},
      {"hash that is a path", R"([{"Name":"common","Hash":"../../../../etc/passwd"}])"},
      {"short hash", R"([{"Name":"common","Hash":"abc"}])"},
      {"upper-case hash", R"([{"Name":"common","Hash":")" + std::string(64, 'A') + R"("}])"},
      {"dependency path", R"([{"Name":"common","Hash":")" + HashA + R"(","Dependencies":["../y"]}])"},
      {"duplicate", R"([{"Name":"common","Hash":")" + HashA + R"("},{"Name":"common","Hash":")" + HashB + R"("}])"},
      {"missing hash", R"([{"Name":"common"}])"},
      {"size a text", R"([{"Name":"common","Hash":")" + HashA + R"(","Size":"12"}])"},
      {"negative size", R"([{"Name":"common","Hash":")" + HashA + R"(","Size":-1}])"},
      {"dependencies a text", R"([{"Name":"common","Hash":")" + HashA + R"(","Dependencies":"base"}])"},
  };
  // The manifest and error text are new for each case, so nothing left from an earlier refusal can
  // satisfy a later one.
  for (const auto& c : cases) {
    ContentManifest manifest;
    std::string error;
    EXPECT_FALSE(manifest.Parse(ContentTests::ManifestJson(c.Packages), error)) << c.What;
    EXPECT_FALSE(error.empty()) << c.What;
    // Refusal is all or nothing. In the "duplicate" case the first entry is valid by itself, yet
    // it must not be kept.
    EXPECT_TRUE(manifest.Packages().empty()) << c.What;
  }
  ContentManifest manifest;
  std::string error;
  EXPECT_FALSE(manifest.Parse("not json", error));
}

TEST(BucketListing, ParsesTheStorageServiceXml) {
  // The second Contents entry has no LastModified, ETag or StorageClass, so the parser has to
  // accept items without them.
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<ListBucketResult xmlns="http://s3.amazonaws.com/doc/2006-03-01/">
  <Name>bucket</Name><Prefix>content/1.0.0/Linux</Prefix><KeyCount>2</KeyCount><MaxKeys>2</MaxKeys>
  <IsTruncated>true</IsTruncated><NextContinuationToken>tok</NextContinuationToken>
  <Contents><Key>content/1.0.0/Linux/common</Key><LastModified>2026-01-01T00:00:00.000Z</LastModified>
    <ETag>"x"</ETag><Size>3670016</Size><StorageClass>STANDARD</StorageClass></Contents>
  <Contents><Key>content/1.0.0/Linux/Linux</Key><Size>10</Size></Contents>
</ListBucketResult>)";
  Orrindale::ListBucketResult listing;
  std::string error;
  ASSERT_TRUE(Orrindale::ParseListBucketResult(xml, listing, error)) << error;
  EXPECT_EQ(listing.Name, "bucket");
  EXPECT_EQ(listing.Xmlns, Orrindale::BucketXmlns);
  EXPECT_EQ(listing.KeyCount, 2);
  EXPECT_TRUE(listing.IsTruncated);
  EXPECT_EQ(listing.NextContinuationToken, "tok");
  // ASSERT stops here on a wrong count, because indexing a shorter vector below would be undefined
  // behaviour.
  ASSERT_EQ(listing.Contents.size(), 2u);
  EXPECT_EQ(listing.Contents[0].Key, "content/1.0.0/Linux/common");
  EXPECT_EQ(listing.Contents[0].Size, 3670016);

  // What the writer produces, the reader reads back.
  Orrindale::ListBucketResult again;
  ASSERT_TRUE(Orrindale::ParseListBucketResult(Orrindale::WriteListBucketResult(listing), again, error)) << error;
  EXPECT_EQ(again.Contents.size(), 2u);
  EXPECT_EQ(again.NextContinuationToken, "tok");

  // An empty text, a wrong root element, a negative size and a size that is no number must each
  // fail the whole parse.
  for (const char* bad : {"", "<html/>", "<ListBucketResult><Contents><Key>a</Key><Size>-5</Size></Contents></ListBucketResult>",
                          "<ListBucketResult><Contents><Key>a</Key><Size>many</Size></Contents></ListBucketResult>"})
    EXPECT_FALSE(Orrindale::ParseListBucketResult(bad, listing, error)) << bad;
}

TEST(BucketListing, CountsOnlyUncachedPackagesTheManifestKnows) {
  ContentManifest manifest = TwoPackages();
  // The sizes all differ, so a wrongly counted item shows in the sum. The right total is 1000 +
  // 3670016 = 3671016; counting the .manifest file too would give 3671066.
  std::vector<BucketItem> contents = {
      {"content/1.0.0/Linux/common", "", "", 1000, ""},
      {"content/1.0.0/Linux/main-world", "", "", 3670016, ""},
      {"content/1.0.0/Linux/common.manifest", "", "", 50, ""},  // side files never count
      {"content/1.0.0/Linux/Linux", "", "", 70, ""},             // the manifest package itself
      {"content/1.0.0/Linux/unknown", "", "", 999, ""},          // not in the manifest
  };
  std::vector<std::string> lines;
  auto log = [&](const std::string& line) { lines.push_back(line); };
  auto nothingCached = [](const std::string&, const std::string&) { return false; };
  EXPECT_EQ(Orrindale::BundleSizeToDownload(contents, manifest, "Linux", nothingCached, log), 1000 + 3670016);
  // Exactly two lines, in listing order: the three skipped items are not even asked about.
  EXPECT_EQ(lines, (std::vector<std::string>{"Is bundle common cached: no", "Is bundle main-world cached: no"}));

  // Answers yes only for the right hash, which proves that the manifest's hash reaches the
  // callback. With any other hash, common would count as uncached and the total would be 3671016
  // instead of 3670016.
  auto commonCached = [&](const std::string& name, const std::string& hash) {
    return name == "common" && hash == HashA;
  };
  EXPECT_EQ(Orrindale::BundleSizeToDownload(contents, manifest, "Linux", commonCached, nullptr), 3670016);
  auto allCached = [](const std::string&, const std::string&) { return true; };
  EXPECT_EQ(Orrindale::BundleSizeToDownload(contents, manifest, "Linux", allCached, nullptr), 0);
}

}  // namespace
