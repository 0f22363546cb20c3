#pragma once
// When events run and what their players earn: the rules the game and the
// local backend must agree on. Pure code over the "Events" configuration,
// linked by both, so a claim the device shows is the claim the server grants.
//
// Times are Unix seconds. A weekly row's own window is week 0 and never runs;
// occurrence k (k >= 1) is that window moved by k weeks. Only the first weekly
// row (in row order) is ever considered.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backend/config/config_tables.h"
#include "backend/config/event_config.h"

namespace Scripts::EventRules {

inline constexpr double WeekSeconds = 604800;

// The place of a player whom no row of a board places (below every row, or an
// empty board). One value for every reader, so what the claim panel shows is
// what the claim grants.
inline constexpr int32_t PlaceBelowBoard = 10000;

// One window of an event: a dated event's only one, or a weekly occurrence.
struct Occurrence {
  std::string EventId;
  int32_t Week = 0;  // 0 for a dated event
  double Start = 0;
  double End = 0;
  std::string SaveId;  // the dated event's id, or "{week};{year};{id}"

  bool Running(double now) const { return now >= Start && now < End; }
  bool Ended(double now) const { return now >= End; }
};

// The events of a table in the order of their rows (a dated or weekly header
// row that parsed). Pointers into `tables`.
std::vector<const Configs::EventConfig*> EventsInRowOrder(const Configs::ConfigTables& tables);

// The first weekly event in row order, or null.
const Configs::EventConfig* FirstWeeklyEvent(const Configs::ConfigTables& tables);

// "{week};{year};{id}", the year being the UTC year of the occurrence's start:
// an occurrence that spans 1 January keeps one save id for its whole run.
std::string WeeklySaveId(int32_t week, double occurrenceStart, std::string_view eventId);

// The event id inside a save id: the part after its last ';', or the whole text.
std::string_view EventIdOfSaveId(std::string_view saveId);

// Occurrence k >= 1 of a weekly row that is running or comes next at `now`:
// the smallest k with now < End + k weeks.
Occurrence NextWeeklyOccurrence(const Configs::EventConfig& weekly, double now);

// The window a save id names, read back against the table (a dated event's id,
// or the first weekly event's "{week};{year};{id}" whose year matches its
// start), or nothing when the save id names no window of the table.
std::optional<Occurrence> OccurrenceOfSaveId(const Configs::ConfigTables& tables, std::string_view saveId);

// The occurrence of `eventId` running at `now`, or nothing.
std::optional<Occurrence> RunningOccurrence(const Configs::ConfigTables& tables, std::string_view eventId,
                                            double now);

// Which event is active and which dated events are still to come. A claim
// pending for a dated event (`previousEvent` holding another id) keeps other
// dated events from activating; a weekly occurrence activates regardless.
struct DerivedEvents {
  std::optional<Occurrence> Active;
  std::vector<const Configs::EventConfig*> Upcoming;  // by Start, ascending
};
DerivedEvents DeriveEvents(const Configs::ConfigTables& tables, double now,
                           const std::optional<std::string>& previousEvent);

// 1 + the index of the first board row whose value the trophies reach (>=),
// or PlaceBelowBoard.
int32_t PlaceOnBoard(int64_t trophies, std::span<const int32_t> boardValues);

// The place a placing text is for: the number itself, or a range's upper bound
// ("4-10" gives 10). A text with "%" is reached by trophies alone and has none.
struct PlacingBound {
  bool Percent = false;
  int32_t Bound = 0;
};
std::optional<PlacingBound> ReadPlacing(std::string_view placing);

// Whether a placing reward is reached at `place`, and the trophies it needs:
// its Identifier, or the value of the board's row at its bound when the board
// reaches that far and asks more. A placing text that names no place is never
// reached.
struct PlacingReach {
  bool Reached = false;
  int32_t TrophiesNeeded = 0;
};
PlacingReach ReachedPlacingReward(const Configs::EventReward& reward, int64_t trophies, int32_t place,
                                  std::span<const int32_t> boardValues);

// Every reward a claim grants, in the claim's order: the progress rewards the
// trophies reach (ascending), then the placing rewards reached (ascending).
std::vector<const Configs::EventReward*> ClaimedRewards(const Configs::EventConfig& event, int64_t trophies,
                                                        std::span<const int32_t> boardValues);

// Seed of every opening of a claim: hash(player id) + the event world's
// prestige count + hash(save id), added with 32-bit wrap-around.
uint32_t ClaimSeed(std::string_view playerId, int32_t prestigeCount, std::string_view saveId);

}  // namespace Scripts::EventRules
