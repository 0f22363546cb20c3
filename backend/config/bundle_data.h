#pragma once
// "BundleData" (what each reward bundle can hold) and "PrestigeDropRates"
// (which cards a category turns into at each prestige count).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/fields/fields.h"

namespace Scripts::Configs {

struct BundleCustomData {
  struct WeightedDrop {
    int32_t Min = 0;
    int32_t Max = 0;  // amount = Min + floor(u * (Max - Min)): Max only when Min == Max
    float Weight = 0;
    bool Used = false;  // run-time mark of the opening

    VH_FIELDS(WeightedDrop, Min, Max, Weight, Used)
  };

  struct CurrencyDrop : WeightedDrop {
    std::string Drop;  // currency id; "SOFT" = seconds of idle production

    VH_FIELDS_EXTENDS(CurrencyDrop, WeightedDrop, Drop)
  };

  struct CategoryDrop : WeightedDrop {
    std::string Category;

    VH_FIELDS_EXTENDS(CategoryDrop, WeightedDrop, Category)
  };

  struct ManagerDrop : WeightedDrop {
    float DropsWeight = 0;  // total weight of the category pick, as configured
    std::vector<CategoryDrop> Drops;

    VH_FIELDS_EXTENDS(ManagerDrop, WeightedDrop, DropsWeight, Drops)
  };

  struct CardsAndCurrencies {
    std::vector<std::vector<CurrencyDrop>> Currencies;
    std::vector<std::vector<ManagerDrop>> Cards;

    VH_FIELDS(CardsAndCurrencies, Currencies, Cards)
  };

  struct RootDrop : WeightedDrop {
    CardsAndCurrencies Drops;

    VH_FIELDS_EXTENDS(RootDrop, WeightedDrop, Drops)
  };

  struct ChanceDrop {
    float Chance = 0;
    int32_t DropCount = 0;
    std::vector<RootDrop> Drops;

    VH_FIELDS(ChanceDrop, Chance, DropCount, Drops)
  };

  struct HardcodedDrop : WeightedDrop {
    std::string Drop;  // item id

    VH_FIELDS_EXTENDS(HardcodedDrop, WeightedDrop, Drop)
  };

  struct CardDrop : WeightedDrop {
    std::string Drop;
    bool MustOwn = false;

    VH_FIELDS_EXTENDS(CardDrop, WeightedDrop, Drop, MustOwn)
  };

  struct RewardDefinition {
    std::string Drop;  // "Cards", "CommonCards", ..., "SOFT" or a currency id
    int32_t Min = 0;
    int32_t Max = 0;

    VH_FIELDS(RewardDefinition, Drop, Min, Max)
  };

  std::vector<ChanceDrop> ChanceDrops;
  std::vector<HardcodedDrop> HardcodedDrops;
  std::vector<RewardDefinition> Rewards;

  VH_FIELDS(BundleCustomData, ChanceDrops, HardcodedDrops, Rewards)
};

// An entry of "PrestigeDropRates" (not the bundle base above).
struct WeightedDrop {
  std::string Drop;  // card item id
  bool MustOwn = false;
  double Weight = 0;

  VH_FIELDS(WeightedDrop, Drop, MustOwn, Weight)
};

// world id -> bundle id -> bundle
using BundleDataTable = std::map<std::string, std::map<std::string, BundleCustomData>>;
// world id -> prestige key ("000") -> category -> drops
using PrestigeDropRatesTable = std::map<std::string, std::map<std::string, std::map<std::string, std::vector<WeightedDrop>>>>;

// The member name of a prestige count in "PrestigeDropRates": at least three
// digits with leading zeros.
std::string PrestigeDropKey(int prestige);

}  // namespace Scripts::Configs
