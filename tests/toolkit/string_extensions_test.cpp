/*
 * Fixes the exact results of the stable string hash and of the item seed built from it, together
 * with the helpers for absent and empty text. The hash is first pinned to known values, then
 * checked for stopping at NUL and for equal results from UTF-8 and UTF-16. The seed test uses that
 * hash as a building block, so a changed hash shows up in the golden values first.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "toolkit/backend_extensions.h"
#include "toolkit/string_extensions.h"

namespace {

using namespace Scripts::Orrindale;
using namespace std::string_literals;

TEST(GetStableHashCode, GoldenValues) {
  // Values worked out by hand from the documented algorithm; they seed reward
  // bundles on the server too, so they must never change.
  const struct {
    std::string Text;
    int32_t Hash;
  } cases[] = {
      {"", 371857150},
      {"abc", 1099313834},
      {"a", 372029373},
      {"ab", 1093630535},
      {"mission_1", 171999480},
      {"Hello, World!", 562640209},
      {"\xC3\xA9", 372029253},               // é: one UTF-16 unit
      {"\xF0\x9F\x98\x80x", 1131360249},     // U+1F600 as a surrogate pair, then x
  };
  for (const auto& c : cases) EXPECT_EQ(StringExtensions::GetStableHashCode(c.Text), c.Hash) << c.Text;
}

TEST(GetStableHashCode, StopsAtAnEmbeddedNul) {
  const std::string plain = "abc";
  // At an odd and at an even position.
  EXPECT_EQ(StringExtensions::GetStableHashCode("abc\0xyz"s), StringExtensions::GetStableHashCode(plain));
  // The s suffix keeps the characters after the NUL in the string; a plain literal would be cut
  // there on conversion and the test would prove nothing.
  EXPECT_EQ(StringExtensions::GetStableHashCode("ab\0xyz"s), StringExtensions::GetStableHashCode("ab"));
  EXPECT_EQ(StringExtensions::GetStableHashCode("\0abc"s), StringExtensions::GetStableHashCode(""));
}

TEST(GetStableHashCode, Utf8AndUtf16FormsAgree) {
  EXPECT_EQ(StringExtensions::GetStableHashCode(u"abc"), 1099313834);
  EXPECT_EQ(StringExtensions::GetStableHashCode(u"\u00e9"), StringExtensions::GetStableHashCode("\xC3\xA9"));
  // This text is five bytes in UTF-8 but three units in UTF-16, so equal hashes need both forms
  // brought to the same units first.
  EXPECT_EQ(StringExtensions::GetStableHashCode(u"\U0001F600x"), StringExtensions::GetStableHashCode("\xF0\x9F\x98\x80x"));
  // A malformed byte reads as U+FFFD, as a standard decoder does.
  EXPECT_EQ(StringExtensions::GetStableHashCode("a\xFF"), StringExtensions::GetStableHashCode(u"a\uFFFD"));
  // These are the first two bytes of a three-byte sequence. They count as two U+FFFD, one for each
  // byte; folding them into one would change the hash.
  EXPECT_EQ(StringExtensions::GetStableHashCode("\xE2\x82"), StringExtensions::GetStableHashCode(u"\uFFFD\uFFFD"));
}

TEST(StringExtensions, AbsentAndEmptyTexts) {
  EXPECT_TRUE(StringExtensions::IsNullOrEmpty(std::optional<std::string>{}));
  EXPECT_TRUE(StringExtensions::IsNullOrEmpty(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(StringExtensions::IsNullOrEmpty(std::string()));
  EXPECT_FALSE(StringExtensions::IsNullOrEmpty("x"));
  EXPECT_TRUE(StringExtensions::Has("x"));
  // An optional holding an empty string counts as no text, just like an optional holding nothing.
  EXPECT_FALSE(StringExtensions::Has(std::optional<std::string>{""}));
  EXPECT_EQ(StringExtensions::EmptyIfNull(std::optional<std::string>{}), "");
  EXPECT_EQ(StringExtensions::EmptyIfNull(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(StringExtensions::EmptyIfNull(std::optional<std::string>{"y"}), "y");
}

TEST(BackendExtensions, ItemInstanceSeedAddsTheThreeHashes) {
  // The hashes are signed. As uint32_t their sum wraps modulo 2^32, where signed overflow would be
  // undefined.
  const uint32_t player = static_cast<uint32_t>(StringExtensions::GetStableHashCode("5F3A9C"));
  const uint32_t item = static_cast<uint32_t>(StringExtensions::GetStableHashCode("crate_gold"));

  // Without a purchase date the date part is 0.
  EXPECT_EQ(BackendExtensions::GetStableHashcode({std::nullopt, "crate_gold"}, "5F3A9C"), player + item);

  // 2020-01-01 00:00 UTC is 637134336000000000 ticks: low 32 bits XOR high 32 bits.
  const int64_t ticks = BackendExtensions::TicksFromUnix(1577836800);
  // A tick is 100 ns, so 1577836800 s is 15778368000000000 ticks; adding 621355968000000000, the
  // ticks from year 1 to 1970, gives this number.
  ASSERT_EQ(ticks, 637134336000000000);
  const uint32_t dateHash = static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32);
  // The two halves combine to 0x83AB8E4D.
  EXPECT_EQ(dateHash, 0x8B7C0000u ^ 0x08D78E4Du);
  EXPECT_EQ(BackendExtensions::GetStableHashcode({ticks, "crate_gold"}, "5F3A9C"), dateHash + player + item);
}

TEST(BackendExtensions, BundleEmptinessAndCrateId) {
  EXPECT_TRUE(BackendExtensions::IsEmpty(nullptr));
  const BackendExtensions::BundleContentsView none{};
  EXPECT_TRUE(BackendExtensions::IsEmpty(&none));
  // Each view has a single non-zero count, so an emptiness check that forgets a field fails on
  // that field's line.
  const BackendExtensions::BundleContentsView items{2, 0, 0}, tables{0, 1, 0}, currencies{0, 0, 1};
  EXPECT_FALSE(BackendExtensions::IsEmpty(&items));
  EXPECT_FALSE(BackendExtensions::IsEmpty(&tables));
  EXPECT_FALSE(BackendExtensions::IsEmpty(&currencies));
  EXPECT_EQ(BackendExtensions::CrateId("crate_epic"), "crate_epic");
}

}  // namespace
