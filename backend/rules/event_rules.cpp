/*
 * Works out when events run, which one is active and what a claim earns, purely from the
 * configuration and the arguments. Dated rows use their own window, while the first weekly row's
 * window is shifted by whole weeks. DeriveEvents picks the active occurrence, and
 * OccurrenceOfSaveId turns its SaveId back into the same window. For a claim, ClaimedRewards finds
 * the trophies' place on the board and tests the placing rewards against it.
 */
#include "backend/rules/event_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/calendar.h"
#include "toolkit/string_extensions.h"

namespace Scripts::EventRules {
namespace {

using Configs::ConfigTables;
using Configs::EventConfig;
using Configs::EventReward;

// The whole text must be a number in int32_t's range: from_chars stops at the first character it
// cannot use, so "12a" leaves ptr short of end and gives nothing.
std::optional<int32_t> ReadInt(std::string_view text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

Occurrence DatedOccurrence(const EventConfig& event) {
  return Occurrence{event.Id, 0, event.Start, event.End, event.Id};
}

Occurrence WeeklyOccurrence(const EventConfig& weekly, int32_t week) {
  Occurrence o;
  o.EventId = weekly.Id;
  o.Week = week;
  o.Start = weekly.Start + week * WeekSeconds;
  o.End = weekly.End + week * WeekSeconds;
  o.SaveId = WeeklySaveId(week, o.Start, weekly.Id);
  return o;
}

}  // namespace

std::vector<const EventConfig*> EventsInRowOrder(const ConfigTables& tables) {
  std::vector<const EventConfig*> events;
  events.reserve(tables.EventRowOrder.size());
  for (const std::string& id : tables.EventRowOrder) {
    auto it = tables.Events.find(id);
    if (it != tables.Events.end()) events.push_back(&it->second);
  }
  return events;
}

const EventConfig* FirstWeeklyEvent(const ConfigTables& tables) {
  for (const EventConfig* event : EventsInRowOrder(tables))
    if (event->Weekly) return event;
  return nullptr;
}

std::string WeeklySaveId(int32_t week, double occurrenceStart, std::string_view eventId) {
  const int year = Engine::CivilFromUnixSeconds(occurrenceStart).Year;
  std::string id = std::to_string(week);
  id.append(";").append(std::to_string(year)).append(";").append(eventId);
  return id;
}

std::string_view EventIdOfSaveId(std::string_view saveId) {
  const size_t last = saveId.rfind(';');
  return last == std::string_view::npos ? saveId : saveId.substr(last + 1);
}

// The quotient counts whole weeks since the row's End. With End = 0 and now = 604800, floor(1) + 1
// gives week 2, because week 1 ends at exactly that second and an end is exclusive.
Occurrence NextWeeklyOccurrence(const EventConfig& weekly, double now) {
  // Smallest k >= 1 with now < End + k * week.
  double k = std::floor((now - weekly.End) / WeekSeconds) + 1;
  // One second before End, the floor is -1 and k comes out as 0; week 0 is no occurrence, so the
  // search starts at 1.
  if (!std::isfinite(k) || k < 1) k = 1;
  while (k > 1 && now < weekly.End + (k - 1) * WeekSeconds) --k;  // floating-point edge below
  while (now >= weekly.End + k * WeekSeconds) ++k;                  // and above
  return WeeklyOccurrence(weekly, static_cast<int32_t>(std::min<double>(k, 1e9)));
}

std::optional<Occurrence> OccurrenceOfSaveId(const ConfigTables& tables, std::string_view saveId) {
  const std::string_view eventId = EventIdOfSaveId(saveId);
  auto it = tables.Events.find(std::string(eventId));
  if (it == tables.Events.end()) return std::nullopt;
  const EventConfig& event = it->second;
  if (!event.Weekly) {
    // A dated event's save id is its bare id, so one with a week or year in front is refused.
    if (saveId != eventId) return std::nullopt;
    return DatedOccurrence(event);
  }
  if (FirstWeeklyEvent(tables) != &event) return std::nullopt;
  const size_t first = saveId.find(';');
  if (first == std::string_view::npos) return std::nullopt;
  const std::optional<int32_t> week = ReadInt(saveId.substr(0, first));
  if (!week || *week < 1) return std::nullopt;
  Occurrence o = WeeklyOccurrence(event, *week);
  // Rebuilding and comparing the whole id also refuses other spellings, such as "03" for week 3 or
  // an extra part between year and id.
  if (o.SaveId != saveId) return std::nullopt;  // a year that is not the occurrence's
  return o;
}

std::optional<Occurrence> RunningOccurrence(const ConfigTables& tables, std::string_view eventId, double now) {
  auto it = tables.Events.find(std::string(eventId));
  if (it == tables.Events.end()) return std::nullopt;
  const EventConfig& event = it->second;
  std::optional<Occurrence> o;
  if (!event.Weekly) {
    o = DatedOccurrence(event);
  } else {
    if (FirstWeeklyEvent(tables) != &event) return std::nullopt;
    o = NextWeeklyOccurrence(event, now);
  }
  // NextWeeklyOccurrence may return a window that has yet to start, and a dated window may be over
  // or still ahead.
  if (!o->Running(now)) return std::nullopt;
  return o;
}

DerivedEvents DeriveEvents(const ConfigTables& tables, double now, const std::optional<std::string>& previousEvent) {
  DerivedEvents derived;
  for (const EventConfig* event : EventsInRowOrder(tables)) {
    if (event->Weekly || now >= event->End) continue;
    if (now < event->Start) {
      derived.Upcoming.push_back(event);
      continue;
    }
    // Where dated windows overlap, the first in row order wins.
    if (!derived.Active && (!previousEvent || *previousEvent == event->Id)) derived.Active = DatedOccurrence(*event);
  }
  // The sort is stable, so events with the same Start stay in row order.
  std::stable_sort(derived.Upcoming.begin(), derived.Upcoming.end(),
                   [](const EventConfig* a, const EventConfig* b) { return a->Start < b->Start; });
  // A running dated event takes precedence; the weekly row is consulted only when there is none.
  if (derived.Active) return derived;
  if (const EventConfig* weekly = FirstWeeklyEvent(tables)) {
    Occurrence o = NextWeeklyOccurrence(*weekly, now);
    if (o.Running(now)) derived.Active = std::move(o);
  }
  return derived;
}

// The scan stops at the first value reached, so the values must descend for the result to be the
// true place. With rows of 900, 500 and 100, a player with 500 trophies gets 2 and one with 50
// gets PlaceBelowBoard.
int32_t PlaceOnBoard(int64_t trophies, std::span<const int32_t> boardValues) {
  for (size_t i = 0; i < boardValues.size(); ++i)
    if (trophies >= boardValues[i]) return static_cast<int32_t>(i + 1);
  return PlaceBelowBoard;
}

std::optional<PlacingBound> ReadPlacing(std::string_view placing) {
  const size_t dash = placing.find('-');
  if (dash != std::string_view::npos) {
    std::string_view upper = placing.substr(dash + 1);
    upper = upper.substr(0, upper.find('-'));
    if (auto bound = ReadInt(upper)) return PlacingBound{false, *bound};
    return std::nullopt;
  }
  if (placing.find('%') != std::string_view::npos) return PlacingBound{true, 0};
  if (auto bound = ReadInt(placing)) return PlacingBound{false, *bound};
  return std::nullopt;
}

PlacingReach ReachedPlacingReward(const EventReward& reward, int64_t trophies, int32_t place,
                                  std::span<const int32_t> boardValues) {
  const std::optional<PlacingBound> bound = ReadPlacing(reward.Placing);
  if (!bound) return PlacingReach{false, reward.Identifier};
  if (bound->Percent) return PlacingReach{trophies >= reward.Identifier, reward.Identifier};
  int32_t needed = reward.Identifier;
  // Requiring at least 1 keeps the cast and the index valid. For "4-10" with Identifier 200 and a
  // tenth row of 350, needed becomes 350; on a board of eight rows it stays 200.
  if (bound->Bound >= 1 && boardValues.size() >= static_cast<size_t>(bound->Bound))
    needed = std::max(needed, boardValues[static_cast<size_t>(bound->Bound) - 1]);
  // Both tests count: a player below the board has place 10000, so a bound of 10 is not reached
  // whatever the trophies.
  return PlacingReach{trophies >= needed && bound->Bound >= place, needed};
}

std::vector<const EventReward*> ClaimedRewards(const EventConfig& event, int64_t trophies,
                                               std::span<const int32_t> boardValues) {
  std::vector<const EventReward*> rewards;
  for (const EventReward& reward : event.ProgressRewards) {
    if (trophies < reward.Identifier) break;  // ascending: the rest need more
    rewards.push_back(&reward);
  }
  const int32_t place = PlaceOnBoard(trophies, boardValues);
  // There is no early exit here, since the trophies needed can depend on the board as well as on
  // Identifier.
  for (const EventReward& reward : event.PlacingRewards)
    if (ReachedPlacingReward(reward, trophies, place, boardValues).Reached) rewards.push_back(&reward);
  return rewards;
}

uint32_t ClaimSeed(std::string_view playerId, int32_t prestigeCount, std::string_view saveId) {
  using Orrindale::StringExtensions::GetStableHashCode;
  return static_cast<uint32_t>(GetStableHashCode(playerId)) + static_cast<uint32_t>(prestigeCount) +
         static_cast<uint32_t>(GetStableHashCode(saveId));
}

}  // namespace Scripts::EventRules
