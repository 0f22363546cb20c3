/*
 * Checks the text builders of the reveal: filling a description's currency placeholders, writing
 * the views and speed lines of a rank, and the plain replacing and icon tags. The builders write
 * into strings the caller hands in and must overwrite what those held, so the tests reuse one
 * string over many cases or start it with old text. All input comes as arguments, so no engine or
 * world is set up.
 */
#include "screens/crate_reveal/reveal_texts.h"

#include <gtest/gtest.h>

namespace {

using namespace Scripts::CrateReveal;

TEST(RevealTexts, ACurrencyDescriptionNamesTheWorldsCurrencies) {
  // Each pair is the icon's name and the displayed name. Crown and Crowns differ, which shows that
  // the icon tag uses the first.
  const DescriptionCurrencies world{{"Views", "Views"}, {"Tickets", "Tickets"}, {"Gems", "Gems"}, {"Crown", "Crowns"}};
  const DescriptionCurrencies bare{};  // a world without any of them
  struct Case {
    const char* Description;
    // A reference, so the locals above must outlive the table.
    const DescriptionCurrencies& Currencies;
    const char* Expected;
  };
  // A known placeholder whose currency is missing becomes empty text and the spaces around it
  // stay, hence " for ". An unknown one is left as written.
  const Case cases[] = {
      {"Spend {hard} {hard_icon} in the shop", world, "Spend Gems <sprite name=Gems> in the shop"},
      {"{currency_icon}{currency} and {secondary_icon} {secondary}", world,
       "<sprite name=Views>Views and <sprite name=Tickets> Tickets"},
      {"{crown_icon} {crown_icon}", world, "<sprite name=Crown> <sprite name=Crown>"},
      {"{currency} for {hard}", bare, " for "},
      {"No placeholder", world, "No placeholder"},
      {"{unknown} stays", world, "{unknown} stays"},
  };
  std::string out, tag;
  for (const Case& c : cases) {
    CurrencyDescriptionInto(out, c.Description, c.Currencies, tag);
    EXPECT_EQ(out, c.Expected) << c.Description;
  }
}

// The new value appears when the rank is in reach and that value really changes; the two lines
// decide this separately. Texts are compared to the letter, including the space before "Speed"
// that is there only when the rank is out of reach.
TEST(RevealTexts, RankProgressLinesShowTheNextRankOnlyWhenInReach) {
  struct Case {
    RankProgress Progress;
    const char* Money;
    const char* Speed;
  };
  const Case cases[] = {
      // Not enough spare cards: today's multipliers with their names.
      {{2.5, 1, 3, 0.8, false}, "2.5x <sprite name=V>Views", "1x <sprite name=Hourglass> Speed"},
      // In reach, both change: old -> new with their icons.
      {{2, 1, 2.5, 0.9, true}, "2x <sprite name=V> <sprite name=Arrow> 2.5x <sprite name=V>",
       "1x <sprite name=Hourglass> <sprite name=Arrow>0.9x <sprite name=Hourglass>"},
      // In reach, only the views change.
      {{1.13, 1, 1.5, 1, true}, "1.13x <sprite name=V> <sprite name=Arrow> 1.5x <sprite name=V>",
       "1x <sprite name=Hourglass>Speed"},
      // In reach, only the speed changes.
      {{3, 0.75, 3, 0.5, true}, "3x <sprite name=V>Views",
       "0.75x <sprite name=Hourglass> <sprite name=Arrow>0.5x <sprite name=Hourglass>"},
      // A product of growths keeps to two digits.
      {{1.1 * 1.1, 1, 1.1 * 1.1 * 1.1, 1, true}, "1.21x <sprite name=V> <sprite name=Arrow> 1.33x <sprite name=V>",
       "1x <sprite name=Hourglass>Speed"},
  };
  // Old text on purpose: a builder that appended would fail on the first case.
  std::string money = "left over", speed = "left over";
  for (const Case& c : cases) {
    DetailLinesInto(c.Progress, "<sprite name=V>", "Views", money, speed);
    EXPECT_EQ(money, c.Money);
    EXPECT_EQ(speed, c.Speed);
  }
}

TEST(RevealTexts, ReplaceAllReplacesEveryOneAndNeverLoops) {
  std::string text = "{a}{a} {a}";
  // The search must go on behind the inserted text. Three matches become six pieces; starting
  // again at the same place would find the pattern for ever.
  ReplaceAll(text, "{a}", "{a}{a}");  // the replacement holds what it replaces
  EXPECT_EQ(text, "{a}{a}{a}{a} {a}{a}");
  ReplaceAll(text, "", "x");
  EXPECT_EQ(text, "{a}{a}{a}{a} {a}{a}") << "an empty pattern changes nothing";
  // No icon means no tag at all, and the old text must go.
  std::string tag = "old";
  IconTagInto(tag, "");
  EXPECT_EQ(tag, "");
}

}  // namespace
