// The events' shared rules: which window runs, its save id, a player's place,
// the rewards a claim grants and its seed; and the table's row order and
// refusals at load.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/config/config_loader.h"
#include "backend/rules/event_rules.h"
#include "engine/core/calendar.h"
#include "tests/support/test_support.h"
#include "toolkit/string_extensions.h"

namespace {

using namespace Scripts;
using namespace Scripts::Configs;
using namespace Scripts::EventRules;
using Json = nlohmann::json;

// Checks the event rules against small tables built in the tests, then checks the loader that
// makes such tables from JSON rows. Dated and weekly windows go into a Table, and the rules are
// asked which event runs, under which save id, and whether a save id leads back to a window. A
// claim is then followed through: trophies and a board give a place, the place decides the placing
// rewards, and the player, a count and the save id give the seed. Times are Unix seconds, written
// as civil dates through Utc.
double Utc(int y, int mo, int d, int h = 0, int mi = 0) { return Engine::UnixSecondsFromCivil(y, mo, d, h, mi); }

// A table of events in the order given, as the loader leaves it.
struct Table {
  ConfigTables Tables;
  Table& Dated(const std::string& id, double start, double end) { return Add(id, start, end, false); }
  Table& Weekly(const std::string& id, double start, double end) { return Add(id, start, end, true); }
  // Fills both the map of events by id and the separate list of row order, because the rules
  // choose the first matching row and the map alone does not record that order. Each id should be
  // added once: a repeat would replace the event but list its id twice.
  Table& Add(const std::string& id, double start, double end, bool weekly) {
    EventConfig e;
    e.Id = id;
    e.Start = start;
    e.End = end;
    e.Weekly = weekly;
    Tables.Events[id] = e;
    Tables.EventRowOrder.push_back(id);
    return *this;
  }
};

// Turns the answer into one comparable text, with "-" standing for no active event, so the case
// table needs no second column.
std::string ActiveSaveId(const DerivedEvents& d) { return d.Active ? d.Active->SaveId : "-"; }

TEST(EventRulesTest, WhichEventRunsAndUnderWhichSaveId) {
  // The window is three days long, from 1 to 4 December at noon. Each later week moves it by
  // WeekSeconds, so week 1 runs from 8 to 11 December.
  const double s = Utc(2026, 12, 1, 12), e = Utc(2026, 12, 4, 12);  // a weekly row's own window (week 0)
  Table t;
  // The windows overlap on purpose: a and b share 10 to 15 November, and w2 starts a day before w
  // and ends a day after it. At e + WeekSeconds w2 would still be within its week 1 window, yet
  // the case expects nothing, so a later weekly row does not step in when the first one is idle.
  t.Dated("a", Utc(2026, 11, 1), Utc(2026, 11, 15)).Dated("b", Utc(2026, 11, 10), Utc(2026, 11, 20)).Weekly("w", s, e)
      .Weekly("w2", s - 86400, e + 86400);
  struct Case {
    const char* what;
    double now;
    // The save id of an event whose claim is still pending, or none. It holds back a different
    // dated event, but neither the same dated event nor a weekly occurrence.
    std::optional<std::string> previous;
    std::string active;
  };
  const Case cases[] = {
      {"a dated event is active from its start", Utc(2026, 11, 1), std::nullopt, "a"},
      {"the first dated event in row order wins", Utc(2026, 11, 12), std::nullopt, "a"},
      {"a claim pending for a keeps b from activating", Utc(2026, 11, 16), std::string("a"), "-"},
      {"b once a is claimed", Utc(2026, 11, 16), std::nullopt, "b"},
      {"b, when its own claim is pending", Utc(2026, 11, 16), std::string("b"), "b"},
      {"at its end a dated event is over", Utc(2026, 11, 20), std::nullopt, "-"},
      {"a weekly row's own window never runs", s + 3600, std::nullopt, "-"},
      {"week 1 runs, and only the first weekly row", s + WeekSeconds, std::nullopt, "1;2026;w"},
      {"a weekly occurrence activates whatever claim is pending", s + WeekSeconds, std::string("a"), "1;2026;w"},
      {"between occurrences nothing weekly runs", e + WeekSeconds, std::nullopt, "-"},
      {"week 3", s + 3 * WeekSeconds + 60, std::nullopt, "3;2026;w"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ActiveSaveId(DeriveEvents(t.Tables, c.now, c.previous)), c.active);
  }
}

// Only dated events that have yet to start are listed. On 1 December 2026 that leaves "late" and
// "soon"; "over" has ended, and "w" is left out although its own window also lies ahead.
TEST(EventRulesTest, UpcomingEventsAreDatedAndSortedByStart) {
  Table t;
  t.Dated("late", Utc(2027, 3, 1), Utc(2027, 3, 5)).Dated("soon", Utc(2027, 1, 1), Utc(2027, 1, 5))
      .Dated("over", Utc(2026, 1, 1), Utc(2026, 1, 5)).Weekly("w", Utc(2027, 1, 1), Utc(2027, 1, 2));
  DerivedEvents d = DeriveEvents(t.Tables, Utc(2026, 12, 1), std::nullopt);
  // The size must stop the test when wrong, since the next lines index both entries.
  ASSERT_EQ(d.Upcoming.size(), 2u);
  // "soon" was added after "late", so this order comes from the start times and not from the rows.
  EXPECT_EQ(d.Upcoming[0]->Id, "soon");
  EXPECT_EQ(d.Upcoming[1]->Id, "late");
  EXPECT_FALSE(d.Active);
}

TEST(EventRulesTest, AWeeklyOccurrenceOverNewYearKeepsTheYearOfItsStart) {
  Table t;
  t.Weekly("w", Utc(2026, 12, 24, 12), Utc(2026, 12, 28, 12));  // week 1: 31 December to 4 January
  // One moment on each side of New Year, both within the same occurrence. Taking the year from the
  // current time would change the save id halfway through the run.
  for (double now : {Utc(2026, 12, 31, 13), Utc(2027, 1, 3, 23)}) {
    auto running = RunningOccurrence(t.Tables, "w", now);
    ASSERT_TRUE(running);
    EXPECT_EQ(running->SaveId, "1;2026;w");
    EXPECT_EQ(running->Week, 1);
  }
  // Week 2 starts on 7 January 2027 at noon, so its id takes the new year while the week number
  // keeps counting from the row's own window.
  auto next = RunningOccurrence(t.Tables, "w", Utc(2027, 1, 7, 13));  // week 2
  ASSERT_TRUE(next);
  EXPECT_EQ(next->SaveId, "2;2027;w");
}

TEST(EventRulesTest, ASaveIdReadsBackToItsWindowOrToNothing) {
  const double s = Utc(2026, 12, 1, 12), e = Utc(2026, 12, 4, 12);
  Table t;
  t.Dated("d", Utc(2026, 11, 1), Utc(2026, 11, 15)).Weekly("w", s, e).Weekly("w2", s, e);
  auto week3 = OccurrenceOfSaveId(t.Tables, "3;2026;w");
  ASSERT_TRUE(week3);
  // Three weeks after 1 December is 22 December at noon, and the end moves by the same amount, to
  // 25 December.
  EXPECT_DOUBLE_EQ(week3->Start, s + 3 * WeekSeconds);
  EXPECT_DOUBLE_EQ(week3->End, e + 3 * WeekSeconds);
  // The end is exclusive: the window has ended at that very second and is still open one second
  // before.
  EXPECT_TRUE(week3->Ended(e + 3 * WeekSeconds));
  EXPECT_FALSE(week3->Ended(e + 3 * WeekSeconds - 1));
  auto dated = OccurrenceOfSaveId(t.Tables, "d");
  ASSERT_TRUE(dated);
  EXPECT_DOUBLE_EQ(dated->End, Utc(2026, 11, 15));
  // A save id is accepted only if it names a window that could have run. Week 3 of w starts in
  // 2026, so the year 2020 is refused; week 0 is the row's own window; w2 is not the first weekly
  // row; and d is dated, so it takes no week prefix.
  for (const char* forged : {"3;2020;w", "0;2026;w", "-1;2026;w", "x;2026;w", "3;2026;w2", "1;2026;d", "nope", ""})
    EXPECT_FALSE(OccurrenceOfSaveId(t.Tables, forged)) << forged;
  // This only takes the id out of the text. It gets no table, so it neither needs the event to
  // exist nor checks the week and year.
  EXPECT_EQ(EventIdOfSaveId("3;2020;E"), "E");
  EXPECT_EQ(EventIdOfSaveId("E"), "E");
}

TEST(EventRulesTest, APlaceOnTheBoardAndThePlacingRewardsItReaches) {
  // The board is sorted from most trophies to fewest. A place is the position of the first row the
  // player's trophies reach, so 300 meets the second row and takes place 2 despite the tie.
  const std::vector<int32_t> board{500, 300, 300, 100};
  EXPECT_EQ(PlaceOnBoard(600, board), 1);
  EXPECT_EQ(PlaceOnBoard(300, board), 2);  // reaching a value is enough
  EXPECT_EQ(PlaceOnBoard(99, board), PlaceBelowBoard);
  EXPECT_EQ(PlaceOnBoard(0, {}), PlaceBelowBoard);

  struct Case {
    std::string placing;
    int32_t identifier;
    int64_t trophies;
    int32_t place;
    std::vector<int32_t> board;
    bool reached;
    // The trophies the reward asks for: the larger of its Identifier and the board's row at the
    // last place of its range. With "2", Identifier 10 and a board of 500 and 300 that is 300, so
    // 250 falls short. Without such a row it is the Identifier alone.
    int32_t needed;
  };
  const Case cases[] = {
      {"1", 30, 40, 1, {}, true, 30},        // an empty board asks only the Identifier
      {"1", 30, 40, 2, {}, false, 30},       // but the place must be within the bound
      {"4-10", 10, 40, 2, {}, true, 10},     // a better place reaches a lower range
      {"2-3", 20, 40, 2, {}, true, 20},
      {"4-10", 10, 40, 11, {}, false, 10},
      {"top 5%", 50, 50, PlaceBelowBoard, {}, true, 50},  // "%": trophies alone
      {"top 5%", 50, 49, 1, {}, false, 50},
      {"2", 10, 250, 2, {500, 300}, false, 300},          // the board's row at the bound asks more
      {"2", 10, 300, 2, {500, 300}, true, 300},
      {"10000", 1, 1, PlaceBelowBoard, {}, true, 1},      // a bound that reaches below the board
      {"first", 1, 100, 1, {}, false, 1},                 // names no place: never reached
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placing + " at " + std::to_string(c.place));
    EventReward reward;
    reward.Placing = c.placing;
    reward.Identifier = c.identifier;
    // Reaching a reward needs both enough trophies and a place no worse than the range's last
    // number. A "%" placing skips the place and the board.
    PlacingReach r = ReachedPlacingReward(reward, c.trophies, c.place, c.board);
    EXPECT_EQ(r.Reached, c.reached);
    EXPECT_EQ(r.TrophiesNeeded, c.needed);
  }
}

TEST(EventRulesTest, AClaimGrantsTheReachedProgressThenPlacingRewardsInOrder) {
  EventConfig e;
  auto reward = [](const char* id, int32_t identifier, const char* placing = "") {
    EventReward r;
    r.Reward = id;
    r.Identifier = identifier;
    r.Placing = placing;
    return r;
  };
  // With 600 trophies the first two progress rewards are reached and "p1500" is not.
  e.ProgressRewards = {reward("p100", 100), reward("p500", 500), reward("p1500", 1500)};
  // At place 2, "r4-10" is reached because a better place counts and the board has no tenth row.
  // "r2-3" needs the third row's 400, which 600 covers, while "r1" needs place 1.
  e.PlacingRewards = {reward("r4-10", 10, "4-10"), reward("r2-3", 20, "2-3"), reward("r1", 30, "1")};
  const std::vector<int32_t> board{900, 600, 400};  // 600 trophies: place 2
  std::vector<std::string> ids;
  for (const EventReward* r : ClaimedRewards(e, 600, board)) ids.push_back(r->Reward);
  EXPECT_EQ(ids, (std::vector<std::string>{"p100", "p500", "r4-10", "r2-3"}));
  // Five trophies are below the smallest Identifier of either list, so the claim grants nothing
  // instead of falling back to a first reward.
  EXPECT_TRUE(ClaimedRewards(e, 5, {}).empty());
}

TEST(EventRulesTest, TheClaimSeedAddsTheHashesAndTheCountWithWrapAround) {
  using Orrindale::StringExtensions::GetStableHashCode;
  // The hashes are cast to unsigned before adding, because unsigned overflow wraps by definition
  // while signed overflow is undefined.
  const uint32_t expected = static_cast<uint32_t>(GetStableHashCode("player-1")) + 3u +
                            static_cast<uint32_t>(GetStableHashCode("3;2020;E"));
  EXPECT_EQ(ClaimSeed("player-1", 3, "3;2020;E"), expected);
  // The same player and count in another week get a different seed.
  EXPECT_NE(ClaimSeed("player-1", 3, "3;2020;E"), ClaimSeed("player-1", 3, "4;2020;E"));
}

// ---- the table at load ----

Json Header(const std::string& id, const std::string& start, const std::string& end, bool weekly = false) {
  return {{"Id", id}, {"Weekly", weekly}, {"StartTime", start}, {"EndTime", end}, {"SecondaryCurrency", "FS"}};
}
// A reward row shares its event's Id and carries no times, which sets it apart from a header row.
// The log lines checked below quote RewardName, so it repeats the placing.
Json Placing(const std::string& id, const std::string& placing) {
  return {{"Id", id}, {"Trophies", "10"}, {"Reward", "R"}, {"RewardName", "N " + placing}, {"Placing", placing}};
}

ConfigTables LoadEvents(const std::vector<Json>& rows) {
  std::map<std::string, std::string> tables;
  // Each known table starts as an empty list so that only the events matter. The tables that must
  // be objects, the version and the events are written afterwards because they replace these
  // defaults.
  for (const auto& key : TitleDataKeys()) tables[key] = "[]";
  for (const char* objectTable : {"UpdateConfigs", "PrestigeDropRates", "BundleData", "Stores", "GameSettings"})
    tables[objectTable] = "{}";
  tables["ConfigVersion"] = "1";
  tables["Events"] = Json(rows).dump();
  ConfigLoadInput input;
  // The input only points at the map, so the map has to live until LoadConfigTables returns.
  input.AllConfigs = &tables;
  input.YoutubeStats = "{}";
  input.AppVersion = "1.0.0";
  ConfigTables t;
  LoadConfigTables(t, input);
  return t;
}

TEST(EventRulesTest, TheTableKeepsRowOrderAndRefusesImpossibleWindowsAndPlaces) {
  // The capture has to exist before the load, since the refusals are logged while the rows are
  // read.
  TestSupport::LogCapture log;
  ConfigTables t = LoadEvents({
      Header("zeta", "2026/11/01 12:00", "2026/11/05 12:00"),
      Header("alpha", "2026/11/01 12:00", "2026/11/05 12:00"),
      Header("backwards", "2026/11/05 12:00", "2026/11/05 12:00"),
      Header("long_week", "2026/11/01 12:00", "2026/11/08 12:01", true),
      Header("mid", "2026/11/01 12:00", "2026/11/02 12:00"),
      Placing("mid", "4-10"), Placing("mid", "10%"), Placing("mid", "first"), Placing("mid", "4-"),
  });
  std::vector<std::string> order;
  for (const EventConfig* e : EventsInRowOrder(t)) order.push_back(e->Id);
  // "backwards" has equal start and end, and "long_week" runs one minute over seven days, so both
  // are dropped. "zeta" before "alpha" shows that the order is that of the rows and not of the
  // ids.
  EXPECT_EQ(order, (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_TRUE(log.Contains("Event backwards ends at or before its start"));
  EXPECT_TRUE(log.Contains("Weekly event long_week runs longer than a week"));
  EXPECT_TRUE(log.Contains("Could not read a place from reward row N first: first"));
  EXPECT_TRUE(log.Contains("Could not read a place from reward row N 4-: 4-"));
  ASSERT_TRUE(t.Events.contains("mid"));
  // Of the four reward rows "4-10" and "10%" stay. An unreadable placing costs its own row, not
  // the event.
  EXPECT_EQ(t.Events.at("mid").PlacingRewards.size(), 2u);
}

}  // namespace
