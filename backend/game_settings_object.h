/*
 * Holds the tunables in one plain struct whose in-class defaults make a freshly built record
 * complete before any server data arrives. The VH_FIELDS list at the end names the members for the
 * engine's field code, so declarations and list have to be kept in step. Users read the members
 * directly, as the network log does with BucketName.
 */
#pragma once
// The game's tunable values. A new record starts with the defaults below; the
// server's values replace them field by field at start-up.
#include <optional>
#include <string>
#include <vector>

#include "engine/fields/fields.h"

namespace Scripts {

// Applied to configured costs and revenues when the configuration is parsed
// and to the new-world grant.
inline constexpr double GLOBAL_CURRENCY_MODIFIER = 0.75;

struct GameSettingsObject {
  // Optional, unlike plain texts such as MainWorldId: a reader can tell "not set" from an empty
  // name and has to handle the missing case.
  std::optional<std::string> IdleEarningsCurrency;
  float IdleEarningsCurrencyMultiplier = 0;
  float IdleEarningsAdMultiplier = 0;
  float IdleEarningsCashPerInterval = 3;
  float IdleEarningsIntervalInSeconds = 300;
  // At the defaults this cap equals 200 intervals of 3, and 200 intervals of 300 s are 60,000 s;
  // changing one of the three numbers shifts that span.
  float IdleEarningsMaxCash = 600;
  float DailyDealsLegendaryDropChance = 0;
  float DailyDealsEpicDropChance = 0;
  float DailyDealsRareDropChance = 0;
  double DailyDealLength = 0;
  int RateUsMinPrestige = 5;
  int RateUsMinMissions = 5;
  int AdBalloonMinPrestige = 4;
  std::optional<std::string> TimeBoxReward;
  int HelperHandFinalPrestige = 3;
  std::string MainWorldId = "main";
  int CloudScriptVersion = -1;
  bool Flag_GachaLerping = false;
  bool Flag_ShowTutorialText = true;
  bool Flag_LoadConfigsFromAssetBundles = false;
  int IntroduceMovingPrestige = 3;
  bool GeneratePlayStreamEvent = true;
  std::string BuyManagerCardCurrency = "HA";
  int BuyManagerCommonCardCost = 40;
  int BuyManagerRareCardCost = 152;
  int BuyManagerEpicCardCost = 920;
  // Legendary cards are not for sale unless this prices them (above 0).
  int BuyManagerLegendaryCardCost = 0;
  double MinGachaSoftCurrency = 500;
  std::string MainCatalogVersion = "main";
  std::string VIPReward = "VIPPack";
  int EventUnlockPrestige = 4;
  std::vector<std::string> SaleStores = {"SaleStore", "SecondStore", "EventSaleStore"};
  int SecondsBetweenStoreUpdates = 90;
  int SecondsTelemetryFlushes = 60;
  std::string AzureURL;
  bool UseChatSupport = true;
  // Starts without a value; the network log then sends an empty ABTestBucket.
  std::optional<std::string> BucketName;

  // Repeats each member above in declaration order. A new setting has to be added in both places,
  // and a renamed one changed in both.
  VH_FIELDS(GameSettingsObject, IdleEarningsCurrency, IdleEarningsCurrencyMultiplier, IdleEarningsAdMultiplier,
            IdleEarningsCashPerInterval, IdleEarningsIntervalInSeconds, IdleEarningsMaxCash,
            DailyDealsLegendaryDropChance, DailyDealsEpicDropChance, DailyDealsRareDropChance, DailyDealLength,
            RateUsMinPrestige, RateUsMinMissions, AdBalloonMinPrestige, TimeBoxReward, HelperHandFinalPrestige,
            MainWorldId, CloudScriptVersion, Flag_GachaLerping, Flag_ShowTutorialText,
            Flag_LoadConfigsFromAssetBundles, IntroduceMovingPrestige, GeneratePlayStreamEvent,
            BuyManagerCardCurrency, BuyManagerCommonCardCost, BuyManagerRareCardCost, BuyManagerEpicCardCost,
            BuyManagerLegendaryCardCost,
            MinGachaSoftCurrency, MainCatalogVersion, VIPReward, EventUnlockPrestige, SaleStores,
            SecondsBetweenStoreUpdates, SecondsTelemetryFlushes, AzureURL, UseChatSupport, BucketName)
};

}  // namespace Scripts
