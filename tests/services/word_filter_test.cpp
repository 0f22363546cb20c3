// The word filter stand-in: bad words from its list and web domains, found
// in any case and masked character by character.
#include <gtest/gtest.h>

#include "services/word_filter/word_filter.h"

namespace {

using Services::WordFilter;

TEST(WordFilterTest, FindsAndMasksBadWordsAndDomains) {
  const WordFilter filter = WordFilter::FromList("# a comment\nscam\n\n  Loser \r\n");
  EXPECT_EQ(filter.WordCount(), 2u);
  struct Case {
    const char* text;
    bool hit;
    const char* masked;
  };
  const Case cases[] = {
      {"Ava", false, "Ava"},
      {"BigSCAMmer", true, "Big****mer"},
      {"loserloser", true, "**********"},
      {"visit site.com", true, "visit ********"},
      {"www.x.net/y", true, "www.*****/y"},
      {"dot.comet", false, "dot.comet"},   // a longer word is no domain
      {"3.14", false, "3.14"},
      {".com", false, ".com"},             // no name before the dot
      {"Zoë", false, "Zoë"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filter.HasBadWordOrDomain(c.text), c.hit) << c.text;
    EXPECT_EQ(filter.Masked(c.text), c.masked) << c.text;
  }
}

TEST(WordFilterTest, AMissingListFiltersNoWordButStillDomains) {
  const WordFilter filter = WordFilter::FromFile("/nonexistent/word_filter.txt");
  EXPECT_EQ(filter.WordCount(), 0u);
  EXPECT_FALSE(filter.HasBadWordOrDomain("scam"));
  EXPECT_TRUE(filter.HasBadWordOrDomain("scam.io"));
}

}  // namespace
