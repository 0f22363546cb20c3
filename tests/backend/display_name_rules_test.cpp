// The display-name rule the name window and the server share.
#include <gtest/gtest.h>

#include "backend/rules/display_name_rules.h"

namespace {

using namespace Scripts::DisplayNameRules;

TEST(DisplayNameRulesTest, LengthsCountUtf16UnitsAndTheFilterWins) {
  const Services::WordFilter filter = Services::WordFilter::FromList("scam\n");
  struct Case {
    std::string name;
    Verdict verdict;
  };
  const Case cases[] = {
      {"Ava", Verdict::Accepted},
      {"Av", Verdict::TooShort},
      {std::string(20, 'a'), Verdict::Accepted},
      {std::string(21, 'a'), Verdict::TooLong},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", Verdict::Accepted},           // two emoji: four units
      {"a\xF0\x9F\x98\x80", Verdict::Accepted},                          // three units
      {"\xC3\xA9\xC3\xA9", Verdict::TooShort},                           // two units, four bytes
      {"scam", Verdict::NotAccepted},
      {std::string(30, 'a') + "scam", Verdict::NotAccepted},             // both refuse: the filter wins
      {"<b>Ava</b>", Verdict::BadCharacters},
      {"Ava>", Verdict::BadCharacters},
      {"A\tva", Verdict::BadCharacters},
      {std::string("Av\0a", 4), Verdict::BadCharacters},
      {"Av\xC2\x85" "a", Verdict::BadCharacters},                         // a C1 control character
      {"Av\xC3", Verdict::BadCharacters},                                // cut short
      {"Av\xED\xA0\x80" "a", Verdict::BadCharacters},                    // an encoded surrogate
      {"Av\xC0\xAF" "a", Verdict::BadCharacters},                        // an overlong form
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.name, filter), c.verdict) << c.name;
  EXPECT_EQ(Utf16Length("a\xF0\x9F\x98\x80"), 3u);
  EXPECT_FALSE(Utf16Length("\xFF"));
}

}  // namespace
