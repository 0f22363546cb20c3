// The seeded opening shared by the game and the server: golden vectors, a
// hand-worked bundle whose every draw is listed, the edge cases of the draw
// order and the rule for picks that find no entry.
#include <gtest/gtest.h>

#include "core/items/gacha_opening.h"
#include "engine/fields/json_fields.h"

namespace {

using Scripts::GachaOpening;
using Scripts::OrderedCounts;
using Bundle = Scripts::Configs::BundleCustomData;
using Rand = GachaOpening::SharedRNG;

Bundle FromJson(const char* text) {
  Bundle b;
  EXPECT_TRUE(Engine::Fields::FromJsonText(text, b, "test bundle"));
  return b;
}

OrderedCounts Counts(std::vector<std::pair<std::string, int32_t>> entries) {
  OrderedCounts c;
  for (auto& [k, v] : entries) c.Add(k, v);
  return c;
}

TEST(SharedRng, GoldenVectors) {
  Rand one(1);
  EXPECT_EQ(one.Next(), 2697938338u);
  EXPECT_EQ(one.Next(), 1580277510u);
  EXPECT_EQ(one.Next(), 3019139328u);
  Rand zero(0);
  EXPECT_EQ(zero.Next(), 275137954u);
  EXPECT_EQ(zero.Next(), 320872198u);
  EXPECT_EQ(zero.Next(), 142960896u);
  EXPECT_EQ(zero.v, 0u) << "v stays 0 for ever";
  Rand uniform(1);
  EXPECT_NEAR(uniform.GetUniform(), 0.62816, 1e-5);
  Rand roll(1);
  GachaOpening::WeightedDrop d;
  d.Min = 1;
  d.Max = 4;
  EXPECT_EQ(GachaOpening::RollNumber(roll, d), 2);
  // The largest output stays below 1.
  EXPECT_LT(static_cast<double>(0xFFFFFFFFu) * 2.328306435996595e-10, 1.0);
}

TEST(SharedRng, GetUIntStepsFromTheGivenState) {
  Rand r(7);
  Rand fresh(1);
  EXPECT_EQ(r.GetUInt(521288629u, 1u), fresh.Next());
  EXPECT_EQ(r.u, fresh.u);
  EXPECT_EQ(r.v, fresh.v);
}

TEST(SharedRng, RollNumberNeverReachesMaxAndDrawsOnceEvenWhenFixed) {
  GachaOpening::WeightedDrop fixed;
  fixed.Min = fixed.Max = 5;
  Rand a(3), b(3);
  EXPECT_EQ(GachaOpening::RollNumber(a, fixed), 5);
  b.Next();
  EXPECT_EQ(a.Next(), b.Next()) << "Min == Max still takes its draw";
  GachaOpening::WeightedDrop range;
  range.Min = 1;
  range.Max = 4;
  for (uint32_t seed = 0; seed < 500; ++seed) {
    Rand r(seed);
    const int n = GachaOpening::RollNumber(r, range);
    EXPECT_GE(n, 1);
    EXPECT_LT(n, 4);
  }
}

// Seed 1's uniforms: 0.62816 0.36794 0.70295 0.03012 0.38140 0.39893 0.57048
// 0.56631 0.57551 0.11309 0.90984 ...
TEST(GachaOpening, HandWorkedBundleDrawByDraw) {
  const Bundle bundle = FromJson(R"({
    "HardcodedDrops": [{"Drop": "vid_a", "Min": 1, "Max": 4, "Weight": 1}],
    "ChanceDrops": [{"Chance": 1, "DropCount": 1, "Drops": [
      {"Min": 1, "Max": 2, "Weight": 1, "Drops": {
        "Currencies": [[{"Drop": "HA", "Min": 10, "Max": 20, "Weight": 1}, {"Drop": "SC", "Min": 5, "Max": 6, "Weight": 3}]],
        "Cards": [[{"Min": 2, "Max": 3, "Weight": 1, "DropsWeight": 2,
                    "Drops": [{"Category": "Common", "Weight": 1}, {"Category": "Rare", "Weight": 1}]}]]}}]}]})");
  const Scripts::CategoryRates rates = {
      {"Common", {{"vid_a", false, 1}, {"vid_b", true, 1}}},
      {"Rare", {{"vid_c", false, 2}}},
  };
  // 1  0.62816 hardcoded vid_a: 1 + trunc(0.628 * 3) = 2
  // 2  0.36794 chance 1 passes
  // 3  0.70295 root pick: 0.703 * 1 - 1 <= 0 -> the only root
  // 4  0.03012 rolls: 1 + trunc(0.030 * 1) = 1
  // 5  0.38140 currency pick: 0.381 * 4 = 1.526; - HA 1 = 0.526; - SC 3 <= 0 -> SC
  // 6  0.39893 SC amount: 5 + trunc(0.399) = 5
  // 7  0.57048 card-drop pick: the only one
  // 8  0.56631 category pick against DropsWeight 2: 1.133 - Common 1 = 0.133; - Rare 1 -> Rare
  // 9  0.57551 amount: 2 + trunc(0.576) = 2
  // 10 0.11309 card pick in Rare: 0.226 - vid_c 2 <= 0 -> vid_c x2
  const auto result = GachaOpening::OpenBundle(bundle, &rates, {}, 1);
  EXPECT_EQ(result.Items, Counts({{"vid_a", 2}, {"vid_c", 2}}));
  EXPECT_EQ(result.Currencies, Counts({{"SC", 5}}));
  // The same inputs give the same maps.
  const auto again = GachaOpening::OpenBundle(bundle, &rates, {}, 1);
  EXPECT_EQ(again.Items, result.Items);
  EXPECT_EQ(again.Currencies, result.Currencies);
}

// Counts the generator steps an opening takes by finding where a fresh
// generator of the same seed lines up with an opening of one extra marker draw.
int StepsOf(const Bundle& bundle, const Scripts::CategoryRates* rates, const Scripts::OwnedItems& owned, uint32_t seed) {
  // Append a hardcoded marker drop to a copy; its roll shows the next uniform.
  Bundle marked = bundle;
  Bundle::HardcodedDrop marker;
  marker.Drop = "__marker";
  marker.Min = 0;
  marker.Max = 1000000000;
  // Hardcoded drops run first, so put the marker after the chance drops by
  // wrapping the bundle: a chance drop that always passes, DropCount 0 is
  // not allowed to draw, so measure through a trailing chance drop instead.
  Bundle::ChanceDrop trailing;
  trailing.Chance = 1;
  trailing.DropCount = 1;
  Bundle::RootDrop root;
  root.Weight = 1;
  root.Min = 1;
  root.Max = 1;
  Bundle::CurrencyDrop probe;
  probe.Drop = "__marker";
  probe.Weight = 1;
  probe.Min = 0;
  probe.Max = 1000000000;
  root.Drops.Currencies = {{probe}};
  trailing.Drops = {root};
  marked.ChanceDrops.push_back(trailing);
  const int32_t seen = GachaOpening::OpenBundle(marked, rates, owned, seed).Currencies.Get("__marker");
  // The probe's amount is the 5th draw after the opening's own: chance, root
  // pick, roll, currency pick, amount.
  Rand r(seed);
  for (int steps = 0; steps < 1000; ++steps) {
    Rand probeRand = r;
    for (int i = 0; i < 4; ++i) probeRand.Next();
    if (static_cast<int32_t>(probeRand.GetUniform() * 1000000000.0) == seen) return steps;
    r.Next();
  }
  return -1;
}

TEST(GachaOpening, DrawsPerStepFollowTheSharedOrder) {
  const Scripts::CategoryRates rates = {{"Common", {{"vid_a", true, 1}}}};
  struct Case {
    const char* name;
    const char* bundle;
    const Scripts::CategoryRates* rates;
    int draws;
  };
  const Case cases[] = {
      {"no data", "{}", &rates, 0},
      {"one hardcoded drop", R"({"HardcodedDrops": [{"Drop": "x", "Min": 1, "Max": 1, "Weight": 1}]})", &rates, 1},
      {"a chance drop that fails", R"({"ChanceDrops": [{"Chance": 0, "DropCount": 1, "Drops": [{"Min": 1, "Max": 2, "Weight": 1}]}]})",
       &rates, 1},
      {"root that rolls 0 (Min 0, Max 1): marked, contents never drawn",
       R"({"ChanceDrops": [{"Chance": 1, "DropCount": 1, "Drops": [{"Min": 0, "Max": 1, "Weight": 1,
          "Drops": {"Currencies": [[{"Drop": "HA", "Min": 1, "Max": 2, "Weight": 1}]]}}]}]})",
       &rates, 3},
      {"empty eligible card list still takes its four draws",
       R"({"ChanceDrops": [{"Chance": 1, "DropCount": 1, "Drops": [{"Min": 1, "Max": 2, "Weight": 1,
          "Drops": {"Cards": [[{"Min": 1, "Max": 2, "Weight": 1, "DropsWeight": 1, "Drops": [{"Category": "Common", "Weight": 1}]}]]}}]}]})",
       &rates, 3 + 4},
      {"a category missing from the rates takes three",
       R"({"ChanceDrops": [{"Chance": 1, "DropCount": 1, "Drops": [{"Min": 1, "Max": 2, "Weight": 1,
          "Drops": {"Cards": [[{"Min": 1, "Max": 2, "Weight": 1, "DropsWeight": 1, "Drops": [{"Category": "Epic", "Weight": 1}]}]]}}]}]})",
       &rates, 3 + 3},
      {"no rates at all: three per card list",
       R"({"ChanceDrops": [{"Chance": 1, "DropCount": 1, "Drops": [{"Min": 1, "Max": 2, "Weight": 1,
          "Drops": {"Cards": [[{"Min": 1, "Max": 2, "Weight": 1, "DropsWeight": 1, "Drops": [{"Category": "Common", "Weight": 1}]}]]}}]}]})",
       nullptr, 3 + 3},
      // The no-entry rules: an empty currency list skips with its one draw; a
      // card-drop list that finds nothing skips with its one draw.
      {"empty currency list: one draw, no amount",
       R"({"ChanceDrops": [{"Chance": 1, "DropCount": 1, "Drops": [{"Min": 1, "Max": 2, "Weight": 1,
          "Drops": {"Currencies": [[]]}}]}]})",
       &rates, 3 + 1},
      {"empty card-drop list: one draw, nothing further",
       R"({"ChanceDrops": [{"Chance": 1, "DropCount": 1, "Drops": [{"Min": 1, "Max": 2, "Weight": 1,
          "Drops": {"Cards": [[]]}}]}]})",
       &rates, 3 + 1},
      {"category pick that finds none (zero weights): two draws",
       R"({"ChanceDrops": [{"Chance": 1, "DropCount": 1, "Drops": [{"Min": 1, "Max": 2, "Weight": 1,
          "Drops": {"Cards": [[{"Min": 1, "Max": 2, "Weight": 1, "DropsWeight": 0, "Drops": []}]]}}]}]})",
       &rates, 3 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StepsOf(FromJson(c.bundle), c.rates, {}, 12345), c.draws);
  }
}

TEST(GachaOpening, ChanceOnePassesAndChanceZeroDoesNot) {
  const Bundle always = FromJson(R"({"ChanceDrops": [{"Chance": 1, "DropCount": 1, "Drops": [
      {"Min": 1, "Max": 1, "Weight": 1, "Drops": {"Currencies": [[{"Drop": "HA", "Min": 3, "Max": 3, "Weight": 1}]]}}]}]})");
  Bundle never = always;
  never.ChanceDrops[0].Chance = 0;
  for (uint32_t seed = 0; seed < 200; ++seed) {
    EXPECT_EQ(GachaOpening::OpenBundle(always, nullptr, {}, seed).Currencies.Get("HA"), 3);
    EXPECT_TRUE(GachaOpening::OpenBundle(never, nullptr, {}, seed).Currencies.empty()) << seed;
  }
}

TEST(GachaOpening, ARootIsUsedOncePerOpeningAndTheMarksDoNotOutliveIt) {
  // DropCount 2 with weights 1 and 1000: the second pick always gets the one not picked first.
  const Bundle bundle = FromJson(R"({"ChanceDrops": [{"Chance": 1, "DropCount": 2, "Drops": [
      {"Min": 1, "Max": 1, "Weight": 1, "Drops": {"Currencies": [[{"Drop": "A", "Min": 1, "Max": 1, "Weight": 1}]]}},
      {"Min": 1, "Max": 1, "Weight": 1000, "Drops": {"Currencies": [[{"Drop": "B", "Min": 1, "Max": 1, "Weight": 1}]]}}]}]})");
  for (uint32_t seed = 0; seed < 200; ++seed) {
    const auto r = GachaOpening::OpenBundle(bundle, nullptr, {}, seed);
    EXPECT_EQ(r.Currencies.Get("A"), 1) << seed;
    EXPECT_EQ(r.Currencies.Get("B"), 1) << seed;
  }
  // The configuration record is not written: its marks stay clear.
  for (const auto& root : bundle.ChanceDrops[0].Drops) EXPECT_FALSE(root.Used);
}

TEST(GachaOpening, MissingRootEndsThatRepetitionOnly) {
  // DropCount 2 of one root: the second repetition finds no root, takes its one draw and adds nothing.
  const Bundle bundle = FromJson(R"({"ChanceDrops": [{"Chance": 1, "DropCount": 2, "Drops": [
      {"Min": 1, "Max": 1, "Weight": 1, "Drops": {"Currencies": [[{"Drop": "HA", "Min": 2, "Max": 2, "Weight": 1}]]}}]}]})");
  EXPECT_EQ(GachaOpening::OpenBundle(bundle, nullptr, {}, 9).Currencies, Counts({{"HA", 2}}));
  EXPECT_EQ(StepsOf(bundle, nullptr, {}, 9), 1 + (2 + 2) + 1);
}

TEST(GachaOpening, MustOwnCardsNeedTheOwnedSetAndMergeAddsUnderOneKey) {
  const Bundle bundle = FromJson(R"({"ChanceDrops": [{"Chance": 1, "DropCount": 1, "Drops": [
      {"Min": 1, "Max": 1, "Weight": 1, "Drops": {
        "Currencies": [[{"Drop": "HA", "Min": 2, "Max": 2, "Weight": 1}], [{"Drop": "HA", "Min": 3, "Max": 3, "Weight": 1}]],
        "Cards": [[{"Min": 1, "Max": 1, "Weight": 1, "DropsWeight": 1, "Drops": [{"Category": "Common", "Weight": 1}]}]]}}]}]})");
  const Scripts::CategoryRates rates = {{"Common", {{"vid_owned", true, 1}}}};
  for (uint32_t seed : {1u, 2u, 77u}) {
    const auto none = GachaOpening::OpenBundle(bundle, &rates, {}, seed);
    EXPECT_TRUE(none.Items.empty()) << "nothing eligible: nothing added";
    EXPECT_EQ(none.Currencies, Counts({{"HA", 5}}));
    const auto owned = GachaOpening::OpenBundle(bundle, &rates, {"vid_owned"}, seed);
    EXPECT_EQ(owned.Items, Counts({{"vid_owned", 1}}));
  }
}

TEST(GachaOpening, MergeSaturatesInsteadOfWrapping) {
  OrderedCounts c;
  c.Add("HA", INT32_MAX - 1);
  c.Add("HA", 5);
  EXPECT_EQ(c.Get("HA"), INT32_MAX);
  c.Add("X", 1);
  EXPECT_EQ(c.Entries().back().first, "X") << "first-insertion order";
}

TEST(GachaOpening, WholeOpeningUsesTheMainWorldsRatesAtThePrestigeKey) {
  Scripts::Configs::ConfigTables tables;
  tables.ConfigBundleData["main"]["Crate"] = FromJson(R"({"ChanceDrops": [{"Chance": 1, "DropCount": 1, "Drops": [
      {"Min": 1, "Max": 1, "Weight": 1, "Drops": {
        "Cards": [[{"Min": 1, "Max": 1, "Weight": 1, "DropsWeight": 1, "Drops": [{"Category": "Common", "Weight": 1}]}]]}}]}]})");
  tables.PrestigeDropRates["main"]["005"]["Common"] = {{"vid_five", false, 1}};
  tables.PrestigeDropRates["main"]["1000"]["Common"] = {{"vid_thousand", false, 1}};
  auto open = [&](const std::string& id, int prestige) {
    return GachaOpening::LocalGrantBundleItemToPlayer(tables, "main", id, prestige, {}, 3).Items;
  };
  EXPECT_EQ(open("Crate", 5), Counts({{"vid_five", 1}}));
  EXPECT_EQ(open("Crate", 1000), Counts({{"vid_thousand", 1}}));
  EXPECT_TRUE(open("Crate", 6).empty()) << "no rates at that prestige: no card";
  EXPECT_TRUE(open("NoSuchBundle", 5).empty());
}

}  // namespace
