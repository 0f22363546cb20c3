/*
 * Builds small packages in memory with PackageWriter and hands their bytes to PackageFile::Parse,
 * to pin down both what survives a round trip and what is refused. TwoAssetPackage supplies one
 * well-formed file. The refusal test damages copies of it, either by changing or cutting raw bytes
 * or through WithIndex, which swaps the JSON index under the same blobs. The name rules and the
 * hash are checked directly, with no package file in between.
 */
#include "engine/content/package_file.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

using Engine::Content::PackageFile;
using Engine::Content::PackageWriter;

std::vector<uint8_t> TwoAssetPackage() {
  PackageWriter writer("common");
  writer.AddDependency("base");
  EXPECT_TRUE(writer.AddAsset("Sound", "click", std::string_view("RIFFdata")));
  EXPECT_TRUE(writer.AddAsset("CurrencyDefinition", "HA", std::string_view("{\"DisplayName\":\"Gems\"}")));
  return writer.Serialize();
}

// Rewrites the index JSON of a package, keeping the blobs.
std::vector<uint8_t> WithIndex(const std::vector<uint8_t>& package, const std::string& index) {
  // The index length sits in bytes 8 to 11, lowest byte first, the index starts at byte 12 and the
  // blobs follow it. A length of 300 is stored as 44, 1, 0, 0, since 44 + 1 * 256 = 300.
  uint32_t oldLength = package[8] | package[9] << 8 | package[10] << 16 | package[11] << 24;
  std::vector<uint8_t> out(package.begin(), package.begin() + 8);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(index.size() >> (8 * i)));
  out.insert(out.end(), index.begin(), index.end());
  // The blobs are found with the old length, because they are copied from the old package; the new
  // length only describes the output.
  out.insert(out.end(), package.begin() + 12 + oldLength, package.end());
  return out;
}

TEST(PackageFile, RoundTripsAssetsAndDependencies) {
  PackageFile file;
  std::string error;
  ASSERT_TRUE(file.Parse(TwoAssetPackage(), error)) << error;
  EXPECT_EQ(file.Name(), "common");
  EXPECT_EQ(file.Dependencies(), std::vector<std::string>{"base"});
  ASSERT_EQ(file.Entries().size(), 2u);
  const auto* sound = file.Find("Sound", "click");
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(file.Bytes(*sound), "RIFFdata");
  const auto* currency = file.Find("CurrencyDefinition", "HA");
  ASSERT_NE(currency, nullptr);
  EXPECT_EQ(file.Bytes(*currency), "{\"DisplayName\":\"Gems\"}");
  EXPECT_EQ(file.Find("Sound", "HA"), nullptr);  // type and name together identify an asset
}

TEST(PackageFile, WriterRefusesDuplicatesAndBadNames) {
  PackageWriter writer("p");
  EXPECT_TRUE(writer.AddAsset("Sound", "a", std::string_view("1")));
  // Uniqueness is per type and name, so a second Sound "a" is refused while a Template "a" is
  // accepted.
  EXPECT_FALSE(writer.AddAsset("Sound", "a", std::string_view("2")));
  EXPECT_TRUE(writer.AddAsset("Template", "a", std::string_view("{}")));
  EXPECT_FALSE(writer.AddAsset("Sound", "../a", std::string_view("3")));
  EXPECT_FALSE(writer.AddAsset("Sound", "", std::string_view("3")));
}

TEST(PackageFile, RefusesDamagedOrHostileFiles) {
  const auto good = TwoAssetPackage();
  auto badMagic = good;
  badMagic[0] = 'X';
  auto badVersion = good;
  badVersion[4] = 9;
  // Byte 10 counts units of 65536, so 0x7f claims at least 8323072 bytes of index, far more than
  // this small file holds.
  auto indexTooLong = good;
  indexTooLong[10] = 0x7f;
  // The three missing bytes belong to the blobs, so header and index still read well and the
  // damage shows only when an entry is held against the file's size.
  auto truncated = std::vector<uint8_t>(good.begin(), good.end() - 3);
  // The offset overflow row uses 2^64 - 1 with a size of 2: the 64-bit sum wraps round to 1, so
  // comparing offset plus size with the file's end would let it pass.
  struct Case {
    const char* What;
    std::vector<uint8_t> Bytes;
  } cases[] = {
      {"empty", {}},
      {"bad magic", badMagic},
      {"unknown version", badVersion},
      {"index longer than file", indexTooLong},
      {"blob cut short", truncated},
      {"index not JSON", WithIndex(good, "{not json")},
      {"asset past the end",
       WithIndex(good, R"({"Name":"x","Assets":[{"Type":"Sound","Name":"a","Offset":0,"Size":99999}]})")},
      {"offset overflow",
       WithIndex(good,
                 R"({"Name":"x","Assets":[{"Type":"Sound","Name":"a","Offset":18446744073709551615,"Size":2}]})")},
      {"negative size", WithIndex(good, R"({"Name":"x","Assets":[{"Type":"Sound","Name":"a","Offset":0,"Size":-1}]})")},
      {"duplicate asset",
       WithIndex(good, R"({"Name":"x","Assets":[{"Type":"S","Name":"a","Offset":0,"Size":1},)"
                       R"({"Type":"S","Name":"a","Offset":1,"Size":1}]})")},
      {"package name climbs", WithIndex(good, R"({"Name":"../x","Assets":[]})")},
      {"dependency is a path", WithIndex(good, R"({"Name":"x","Dependencies":["/etc"],"Assets":[]})")},
      {"asset name with slash",
       WithIndex(good, R"({"Name":"x","Assets":[{"Type":"S","Name":"a/b","Offset":0,"Size":1}]})")},
  };
  for (auto& c : cases) {
    PackageFile file;
    std::string error;
    EXPECT_FALSE(file.Parse(c.Bytes, error)) << c.What;
    EXPECT_FALSE(error.empty()) << c.What;
    // A refused file must leave no entries behind, even when the index was readable up to the bad
    // one.
    EXPECT_TRUE(file.Entries().empty()) << c.What;
  }
}

TEST(PackageFile, PackageNamesNeverFormPaths) {
  for (const char* ok : {"common", "main-world", "main_generators", "v1.0", "Linux"})
    EXPECT_TRUE(Engine::Content::IsValidPackageName(ok)) << ok;
  // A single inner dot is fine, as in v1.0, but a leading dot or two in a row is not; nor are
  // separators, spaces, percent signs, control characters or bytes outside ASCII.
  for (const char* bad : {"", "..", "../x", "/etc/passwd", "a/b", "a\\b", ".hidden", "a..b", "x y", "%2e%2e",
                          "name\n", "\xc3\xa9t\xc3\xa9"})
    EXPECT_FALSE(Engine::Content::IsValidPackageName(bad)) << bad;
  EXPECT_FALSE(Engine::Content::IsValidPackageName(std::string(65, 'a')));
}

TEST(PackageFile, HashIsSha256OfTheWholeFile) {
  // The expected text is the well-known SHA-256 test value for "abc", so the hash is held against
  // the standard and also pinned to lower-case hex.
  EXPECT_EQ(Engine::Content::HashBytes(std::string_view("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
