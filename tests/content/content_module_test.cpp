/*
 * Calls the content module's request handlers directly, without a running server, against a small
 * folder tree built for each test. Get sends "/" to the listing handler and other paths to the
 * file handler, while List goes through Get and parses the reply with the client's own listing
 * parser, so both ends of the format are tested together. The tests cover plain file serving,
 * refusal of paths that leave the content folder, and paged listings by prefix.
 */
#include "server/modules/content_module.h"

#include <fstream>

#include <gtest/gtest.h>

#include "backend/content/bucket_listing.h"
#include "tests/support/test_support.h"

namespace {

using Server::ContentModule;

class ContentModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = dir_.Path() / "content";
    // Each file's text is its own name, so a response body shows which file was served. One file
    // is called "Linux" like its folder, which makes a key with that part twice.
    for (const char* name : {"common", "main-world", "Linux", "z-last"}) Write(folder_ / "1.0.0" / "Linux" / name, name);
    Write(folder_ / "0.9.0" / "Linux" / "common", "old");
    // Lies beside the content folder, not in it: the file that the escape attempts below aim for.
    Write(dir_.Path() / "secret.txt", "do not serve");
    settings_.ContentFolder = folder_.string();
  }
  static void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  Server::HttpResponse Get(const std::string& path, std::multimap<std::string, std::string> query = {}) {
    Server::HttpRequest request;
    request.Method = "GET";
    request.Path = path;
    request.Query = std::move(query);
    Server::HttpResponse response;
    // Mirrors a routing choice: the root path is the bucket listing and anything else is treated
    // as a file request.
    if (path == "/") ContentModule::ServeListing(settings_, request, response);
    else ContentModule::ServeFile(settings_, request, response);
    return response;
  }
  Orrindale::ListBucketResult List(std::multimap<std::string, std::string> query) {
    // Added to every listing request, so callers only pass the parameters they care about.
    query.emplace("list-type", "2");
    auto response = Get("/", std::move(query));
    EXPECT_EQ(response.Status, 200);
    Orrindale::ListBucketResult listing;
    std::string error;
    EXPECT_TRUE(Orrindale::ParseListBucketResult(response.Body, listing, error)) << error;
    return listing;
  }

  TestSupport::TempDir dir_;
  std::filesystem::path folder_;
  Server::ServerSettings settings_;
};

TEST_F(ContentModuleTest, ServesPackagesByVersionAndPlatform) {
  auto response = Get("/content/1.0.0/Linux/common");
  EXPECT_EQ(response.Status, 200);
  EXPECT_EQ(response.Body, "common");
  EXPECT_EQ(Get("/content/0.9.0/Linux/common").Body, "old");
  EXPECT_EQ(Get("/content/1.0.0/Linux/missing").Status, 404);
}

TEST_F(ContentModuleTest, NeverServesAFileOutsideTheContentFolder) {
  // The links put the outside file within reach of paths that contain no ".." at all, so checking
  // the text of the path is not enough; where it really leads has to count.
  std::filesystem::create_directory_symlink(dir_.Path(), folder_ / "1.0.0" / "Escape");
  std::filesystem::create_symlink(dir_.Path() / "secret.txt", folder_ / "1.0.0" / "Linux" / "link");
  // Besides climbing paths, the list holds an encoded "..", a doubled slash, both links, plain
  // folders, a file used as a folder and a path without the content prefix. All must give the same
  // 404, and the body must not carry the outside text.
  for (const char* path : {"/content/../secret.txt", "/content/1.0.0/../../secret.txt", "/content//secret.txt",
                           "/content/1.0.0/Linux/../../../secret.txt", "/content/%2e%2e/secret.txt",
                           "/content/1.0.0/Escape/secret.txt", "/content/1.0.0/Linux/link", "/content/1.0.0",
                           "/content/", "/content/1.0.0/Linux/common/extra", "/secret.txt"}) {
    auto response = Get(path);
    EXPECT_EQ(response.Status, 404) << path;
    EXPECT_EQ(response.Body.find("do not serve"), std::string::npos) << path;
  }
}

TEST_F(ContentModuleTest, ListsKeysUnderThePrefixInPages) {
  auto all = List({{"prefix", "content/1.0.0/Linux"}});
  ASSERT_EQ(all.Contents.size(), 4u);
  EXPECT_FALSE(all.IsTruncated);
  // Keys are ordered by byte value, so the capital 'L' (76) comes before 'c' (99). The size of 6
  // below is the length of the text "common".
  EXPECT_EQ(all.Contents[0].Key, "content/1.0.0/Linux/Linux");
  EXPECT_EQ(all.Contents[1].Key, "content/1.0.0/Linux/common");
  EXPECT_EQ(all.Contents[1].Size, 6);

  // Pages of two follow one another to the end, each key exactly once.
  std::vector<std::string> keys;
  std::string token;
  // Four keys at two per page need two rounds. The limit of five ends the loop even if the listing
  // kept reporting more pages, and the key comparison below would then fail.
  for (int page = 0; page < 5; ++page) {
    std::multimap<std::string, std::string> query{{"prefix", "content/1.0.0/Linux"}, {"max-keys", "2"}};
    if (!token.empty()) query.emplace("continuation-token", token);
    auto listing = List(query);
    for (const auto& item : listing.Contents) keys.push_back(item.Key);
    if (!listing.IsTruncated) break;
    // The token is passed back unchanged as the next request's continuation-token; the first
    // request has none.
    token = listing.NextContinuationToken;
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"content/1.0.0/Linux/Linux", "content/1.0.0/Linux/common",
                                            "content/1.0.0/Linux/main-world", "content/1.0.0/Linux/z-last"}));
  EXPECT_EQ(List({{"prefix", "content/0.9.0"}}).Contents.size(), 1u);
  // The prefix is matched against keys, so "../" finds nothing and does not walk up the folders.
  EXPECT_TRUE(List({{"prefix", "../"}}).Contents.empty());
}

}  // namespace
