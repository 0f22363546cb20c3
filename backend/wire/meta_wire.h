#pragma once
// Argument records of the meta server functions that are not a world's run,
// shared by the game and the local backend.
#include <cstdint>
#include <string>

#include "backend/call_layer/default_parameters.h"
#include "engine/fields/fields.h"

namespace Scripts {

// "socialLinkClicked": the follow-us window collected the page `Name`, whose
// reward is `Amount` hard currency. The server pays from its own link table,
// once per player and page.
inline constexpr const char* SocialLinkClickedFunction = "socialLinkClicked";
struct SocialLinkClicked : Backend::DefaultParameters {
  std::string Name;
  int32_t Amount = 0;

  VH_FIELDS_EXTENDS(SocialLinkClicked, Backend::DefaultParameters, Name, Amount)
};

// "GrantVIPReward": the daily VIP bundle (the setting VIPReward), opened with
// the device's local time as its seed.
inline constexpr const char* GrantVIPRewardFunction = "GrantVIPReward";
struct GrantVIPRewardRequest : Backend::DefaultParameters {
  std::string RewardId;
  uint32_t Seed = 0;

  VH_FIELDS_EXTENDS(GrantVIPRewardRequest, Backend::DefaultParameters, RewardId, Seed)
};

// "GetSubReward": a subscriber goal of the trophy road; RewardId is the
// goal's Id, Seed the goal's own (hash of player id and goal id; 1 for a house).
inline constexpr const char* GetSubRewardFunction = "GetSubReward";
struct GetSubRewardRequest : Backend::DefaultParameters {
  std::string RewardId;
  uint32_t Seed = 0;

  VH_FIELDS_EXTENDS(GetSubRewardRequest, Backend::DefaultParameters, RewardId, Seed)
};

// "JoinEvent": the player enters the running occurrence of EventId for the
// first time (the device zeroes the event's balances as it does).
inline constexpr const char* JoinEventFunction = "JoinEvent";
struct JoinEventRequest : Backend::DefaultParameters {
  std::string EventId;
  std::string EventCurrency;

  VH_FIELDS_EXTENDS(JoinEventRequest, Backend::DefaultParameters, EventId, EventCurrency)
};

// "ClaimEventRewards": the rewards of the ended occurrence SaveId (the
// player's PreviousEvent), opened with Seed (the shared claim seed).
inline constexpr const char* ClaimEventRewardsFunction = "ClaimEventRewards";
struct ClaimEventRewardsRequest : Backend::DefaultParameters {
  std::string EventId;
  std::string SaveId;
  uint32_t Seed = 0;

  VH_FIELDS_EXTENDS(ClaimEventRewardsRequest, Backend::DefaultParameters, EventId, SaveId, Seed)
};

// "PurchaseDailyDeal": one more card of a daily deal. NumPurchased is the
// offer's count before this purchase; DealEnd (Unix seconds) is when the
// device's offers expire, which starts the server's deal window when it has
// none running.
inline constexpr const char* PurchaseDailyDealFunction = "PurchaseDailyDeal";
struct PurchaseDailyDealRequest : Backend::DefaultParameters {
  std::string CardId;
  int32_t NumPurchased = 0;
  std::string Currency;
  int32_t Rarity = 0;
  double DealEnd = 0;

  VH_FIELDS_EXTENDS(PurchaseDailyDealRequest, Backend::DefaultParameters, CardId, NumPurchased, Currency, Rarity,
                    DealEnd)
};

}  // namespace Scripts
