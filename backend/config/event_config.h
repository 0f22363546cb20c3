#pragma once
// Rows of "Events" and the events built from them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fields/fields.h"

namespace Scripts::Configs {

// A header row has both times; a reward row leaves them empty and repeats the
// event's Id. Everything is text except Weekly.
struct EventRowConfig {
  std::string Id;
  std::string EventName;
  std::string Description;
  std::string SecondaryCurrency;
  bool Weekly = false;
  std::string StartTime;  // "yyyy/MM/dd HH:mm", UTC
  std::string EndTime;
  std::string Placing;
  std::string Trophies;
  std::string Reward;
  std::string RewardName;
  std::string RewardRarity;
  std::string ShowInOverview;
  std::string NotificationId;

  VH_FIELDS(EventRowConfig, Id, EventName, Description, SecondaryCurrency, Weekly, StartTime, EndTime, Placing,
            Trophies, Reward, RewardName, RewardRarity, ShowInOverview, NotificationId)
};

struct EventReward {
  int32_t Identifier = 0;  // trophies needed
  std::string Reward;
  std::string Placing;
  std::string RewardName;
  std::string RewardRarity;
  bool ShowInOverview = false;

  VH_FIELDS(EventReward, Identifier, Reward, Placing, RewardName, RewardRarity, ShowInOverview)
};

struct EventConfig {
  std::string Id;
  std::string SaveId;  // set by the events service when the event becomes active
  std::string EventName;
  std::string Description;
  std::string SecondaryCurrency;
  bool Weekly = false;
  int32_t Week = 0;  // set by the events service for a weekly event
  double Start = 0;
  double End = 0;
  std::vector<EventReward> ProgressRewards;
  std::vector<EventReward> PlacingRewards;

  VH_FIELDS(EventConfig, Id, SaveId, EventName, Description, SecondaryCurrency, Weekly, Week, Start, End,
            ProgressRewards, PlacingRewards)
};

}  // namespace Scripts::Configs
