// What a room of the games page shows, worked out from the game state alone.
#include "screens/games/room_state.h"

#include <gtest/gtest.h>

#include "tests/core/production_fixture.h"
#include "toolkit/orr_format.h"

namespace ScreensTests {
namespace {

using Scripts::UI::ComputeAutomateOffer;
using Scripts::UI::ComputeRoomState;
using Scripts::UI::RoomStatus;

// The rooms are computed from a slot of the production world, without any widget.
class RoomStateTest : public ProductionTest::ProductionWorld {
 protected:
  // Returns a reference, so tests change the live slot. at() throws if Load has not yet made that
  // slot.
  Scripts::GeneratorSlot& Slot(size_t i) { return generators->ActiveGenerators.at(i); }
};

// A cycle of 2 s or more passes through recording, editing from 40 % and uploading from 75 %; a
// shorter one has a single word for its whole run. During an event a running cycle streams
// instead. The values sit right at these borders.
TEST_F(RoomStateTest, TheStatusFollowsTheCyclesLengthAndHowFarItRan) {
  const struct {
    float Seconds;  // the cycle's production time
    // A fraction of the cycle, which may exceed 1; the fill then stays at 1.
    double Ran;     // of it
    bool Clicked, InEvent;
    RoomStatus Status;
    float Fill;
  } cases[] = {
      {5, 0, false, false, RoomStatus::Idle, 0},
      {5, 0.39, true, false, RoomStatus::Recording, 0.39f},
      {5, 0.40, true, false, RoomStatus::Editing, 0.40f},
      {5, 0.74, true, false, RoomStatus::Editing, 0.74f},
      {5, 0.75, true, false, RoomStatus::Uploading, 0.75f},
      {1.99f, 0.9, true, false, RoomStatus::CreatingVideo, 0.9f},
      {2, 0.1, true, false, RoomStatus::Recording, 0.1f},
      {5, 0.5, true, true, RoomStatus::Streaming, 0.5f},
      {0.2f, 0.05, true, false, RoomStatus::CreatingVideo, 1},  // a short cycle shows full once running
      {5, 1.5, true, false, RoomStatus::Uploading, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Seconds << " s, " << c.Ran << " ran");
    ProductionTest::GeneratorSpec spec{"gen_a"};
    spec.ProductionTime = c.Seconds;
    // Level 0 would be a locked room.
    Load({spec});
    Slot(0).SaveData->Level = 1;
    Slot(0).SaveData->Clicked = c.Clicked;
    // Scaled by the slot's own production time and not the table's, so the fraction holds even if
    // the slot works out a different length. At 5 s, 0.39 means 1.95 s.
    Slot(0).SaveData->ProductionProgress = c.Ran * Slot(0).GetProductionTime();
    const auto state = ComputeRoomState(Slot(0), 0, nullptr, c.InEvent, true);
    EXPECT_EQ(state.Status, c.Status);
    EXPECT_EQ(state.Idle, c.Status == RoomStatus::Idle);
    EXPECT_NEAR(state.Fill, c.Fill, 1e-5f);
  }
}

// Two conditions, money and release, are worked out separately: the third case can afford the
// level and still may not buy it.
TEST_F(RoomStateTest, ThePurchaseIsOpenOnlyWhenPaidForAndReleased) {
  Load({{"gen_a", 1, 1, 1.1, 10, 0, {{10, 2.0}, {25, 4.0}}}});
  Slot(0).SaveData->Level = 5;
  // Taken from the slot at level 5, so the cases test the exact price and one below it, whatever
  // the growth makes of it.
  const double price = Slot(0).GetLevelPurchaseData().Price;
  const struct {
    double Balance;
    bool Released, CanAfford, Open;
  } cases[] = {{price - 1, true, false, false}, {price, true, true, true}, {price, false, true, false}};
  for (const auto& c : cases) {
    const auto state = ComputeRoomState(Slot(0), c.Balance, nullptr, false, c.Released);
    EXPECT_EQ(state.CanAfford, c.CanAfford) << c.Balance;
    EXPECT_EQ(state.UpgradeOpen, c.Open) << c.Balance << " " << c.Released;
    // Level 5 of the span up to the first milestone; with the purchase, only when it is paid for.
    EXPECT_FLOAT_EQ(state.MilestoneOwned, 5.f / 10.f);
    // Levels is how many levels the purchase brings. For one level the fill would go from 0.5 to
    // 0.6; without the money both fills are equal.
    EXPECT_FLOAT_EQ(state.MilestoneWithPurchase, (c.CanAfford ? 5.f + state.Levels : 5.f) / 10.f);
  }
  // Past the last milestone both fills are full.
  Slot(0).SaveData->Level = 30;
  // Level 30 lies beyond the last milestone at 25, so there is no span left to divide by.
  const auto past = ComputeRoomState(Slot(0), 0, nullptr, false, true);
  EXPECT_EQ(past.MilestoneOwned, 1.f);
  EXPECT_EQ(past.MilestoneWithPurchase, 1.f);
  EXPECT_EQ(past.UnlockPrice, 0) << "only a locked room has an unlock price";
  Slot(0).SaveData->Level = 0;
  // At level 0 the price to unlock is that of one level, even with no money.
  EXPECT_EQ(ComputeRoomState(Slot(0), 0, nullptr, false, true).UnlockPrice, Slot(0).GetLevelPurchaseData(1).Price);
}

TEST_F(RoomStateTest, TheHireOfferShowsForAnOwnedEditorAndLightsAtItsLevelWithTheMoney) {
  Load({{"gen_a"}});
  rows[0].AutomatingManager = "editor";
  Slot(0).PrestigeSlotDefinition.AutomatingManager = "editor";
  // Compared with the editor's rank plus one: rank 2 meets level 3, rank 1 does not.
  Slot(0).PrestigeSlotDefinition.AutomatingLevel = 3;
  Slot(0).PrestigeSlotDefinition.AutomationCost = 100;
  // Kept as a reference, so a changed rank is seen by the next computation without owning the
  // editor again.
  Scripts::ItemInstance& editor = Own(Scripts::ItemType::Manager, "editor", "gen_a", 1);
  const struct {
    uint32_t Level;
    bool Automated, Owned;
    int32_t Rank;
    double Balance;
    bool Shown, Lit;
  } cases[] = {
      {1, false, true, 2, 100, true, true},  {1, false, true, 1, 100, true, false},
      {1, false, true, 2, 99, true, false},  {0, false, true, 2, 100, false, false},
      {1, true, true, 2, 100, false, false}, {1, false, false, 2, 100, false, false},
  };
  // Shown and lit are separate: a missing rank or 99 of the 100 needed dims the offer, while a
  // locked room, a room already automated or an editor not owned hides it.
  for (const auto& c : cases) {
    Slot(0).SaveData->Level = c.Level;
    Slot(0).SaveData->Automated = c.Automated;
    editor.Rank = c.Rank;
    const auto offer = ComputeAutomateOffer(Slot(0), c.Balance, c.Owned ? &editor : nullptr);
    EXPECT_EQ(offer.Shown, c.Shown) << c.Level << c.Automated << c.Owned << c.Rank << " " << c.Balance;
    EXPECT_EQ(offer.Lit, c.Lit) << c.Level << c.Automated << c.Owned << c.Rank << " " << c.Balance;
  }
}

TEST(RoomPriceText, AFreePriceReadsFreeAndOthersTheGamesNumber) {
  // Zero gets a word of its own; other prices go through the game's number format.
  EXPECT_EQ(Scripts::UI::PriceNumberText(0), "Free!");
  EXPECT_EQ(Scripts::UI::PriceNumberText(1234), "1.23 K");
  EXPECT_EQ(Scripts::UI::PriceNumberText(0.5), Scripts::Orrindale::Orr::FormatAmount(0.5));
}

TEST(RoomStatusWord, EachStatusHasItsWord) {
  // An idle room has an empty word, not a null pointer, so callers can print it as it is.
  EXPECT_STREQ(Scripts::UI::StatusWord(RoomStatus::Idle), "");
  EXPECT_STREQ(Scripts::UI::StatusWord(RoomStatus::Streaming), "Streaming");
  EXPECT_STREQ(Scripts::UI::StatusWord(RoomStatus::CreatingVideo), "Creating Video");
  EXPECT_STREQ(Scripts::UI::StatusWord(RoomStatus::Recording), "Recording");
  EXPECT_STREQ(Scripts::UI::StatusWord(RoomStatus::Editing), "Editing");
  EXPECT_STREQ(Scripts::UI::StatusWord(RoomStatus::Uploading), "Uploading");
}

}  // namespace
}  // namespace ScreensTests
