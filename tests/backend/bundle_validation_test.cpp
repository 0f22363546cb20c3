// Drop data that cannot be opened soundly is refused when the table loads,
// with a line naming the bundle, on the game and the server alike.
#include <gtest/gtest.h>

#include "backend/config/bundle_validation.h"
#include "backend/config/config_loader.h"
#include "engine/fields/json_fields.h"
#include "tests/support/test_support.h"

namespace {

using Scripts::Configs::BundleCustomData;

// Builds drop bundles from JSON text and checks that unsound ones are given a reason, first by the
// check itself and then by the table loader. Read parses the text and Root supplies the nesting
// around one root drop, so a case spells out just the fields it is about. The reason is an
// optional text: empty for a sound bundle, otherwise naming the offending value. The loader test
// then shows that one bad bundle is left out while its neighbour is kept.
BundleCustomData Read(const std::string& text) {
  BundleCustomData b;
  EXPECT_TRUE(Engine::Fields::FromJsonText(text, b, "bundle"));
  return b;
}

// Wraps the fields as the only root of one chance drop. The default DropCount of 1 matches that
// single root; passing other chance fields breaks the entry around it, as DropCount 2 does with
// "draws 2 of only 1".
std::string Root(const std::string& rootFields, const std::string& chanceFields = R"("Chance": 1, "DropCount": 1)") {
  return R"({"ChanceDrops": [{)" + chanceFields + R"(, "Drops": [{)" + rootFields + "}]}]}";
}

TEST(BundleValidation, UnsoundDropDataIsNamed) {
  // The accepted baseline: ranges run upwards and DropsWeight 2 does not exceed its two categories
  // of weight 1 each. It shows that the nested form as such is not what gets the later cases
  // refused.
  const std::string sound = R"("Min": 1, "Max": 2, "Weight": 1, "Drops": {"Cards": [[{"Min": 1, "Max": 2, "Weight": 1,
      "DropsWeight": 2, "Drops": [{"Category": "Common", "Weight": 1}, {"Category": "Rare", "Weight": 1}]}]]})";
  EXPECT_FALSE(Scripts::Configs::UnsoundBundleReason(Read(Root(sound))));
  struct Case {
    const char* name;
    std::string bundle;
    // A fragment with the offending value, so a bundle refused for some other reason fails the
    // test.
    const char* reasonHas;
  };
  const Case cases[] = {
      {"Min below 0", R"({"HardcodedDrops": [{"Drop": "x", "Min": -1, "Max": 2, "Weight": 1}]})", "Min -1"},
      {"Max below Min", Root(R"("Min": 3, "Max": 2, "Weight": 1)"), "Max 2 below its Min 3"},
      {"negative weight", Root(R"("Min": 1, "Max": 2, "Weight": -1)"), "weight -1"},
      {"DropCount above the roots", Root(R"("Min": 1, "Max": 2, "Weight": 1)", R"("Chance": 1, "DropCount": 2)"),
       "draws 2 of only 1"},
      {"DropsWeight above its categories",
       Root(R"("Min": 1, "Max": 2, "Weight": 1, "Drops": {"Cards": [[{"Min": 1, "Max": 2, "Weight": 1,
             "DropsWeight": 3, "Drops": [{"Category": "Common", "Weight": 1}]}]]})"),
       "DropsWeight 3"},
      {"negative currency amount",
       Root(R"("Min": 1, "Max": 2, "Weight": 1, "Drops": {"Currencies": [[{"Drop": "HA", "Min": -5, "Max": 2, "Weight": 1}]]})"),
       "Min -5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto why = Scripts::Configs::UnsoundBundleReason(Read(c.bundle));
    // Stops here if there is no reason, because the next line reads through it.
    ASSERT_TRUE(why);
    EXPECT_NE(why->find(c.reasonHas), std::string::npos) << *why;
  }
  // Non-finite weights cannot be written in JSON; they arrive from code.
  BundleCustomData inf = Read(Root(sound));
  // Changes one weight of the sound bundle, so nothing else can be the cause.
  inf.ChanceDrops[0].Drops[0].Weight = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(Scripts::Configs::UnsoundBundleReason(inf));
  // NaN compares false with every number, so a test for weights below zero would not catch it; it
  // needs a check of its own.
  inf.ChanceDrops[0].Drops[0].Weight = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(Scripts::Configs::UnsoundBundleReason(inf));
}

TEST(BundleValidation, TheLoaderRefusesUnsoundBundlesAndKeepsTheRest) {
  TestSupport::LogCapture log;
  // Both bundles sit in the same world and differ in Min: Good runs from 1 to 1, Bad from 2 down
  // to 1. An equal Min and Max is therefore still sound.
  std::map<std::string, std::string> configs = {
      {"BundleData", R"({"main": {"Good": {"HardcodedDrops": [{"Drop": "x", "Min": 1, "Max": 1, "Weight": 1}]},
                                  "Bad": {"HardcodedDrops": [{"Drop": "x", "Min": 2, "Max": 1, "Weight": 1}]}}})"}};
  Scripts::Configs::ConfigTables tables;
  Scripts::Configs::ConfigLoadInput input;
  input.AllConfigs = &configs;
  input.GateApplies = false;
  const auto report = Scripts::Configs::LoadConfigTables(tables, input);
  EXPECT_GE(report.Errors, 1);
  // Indexing would create a missing world, but it would be empty, so a count of 1 still proves
  // that Good was loaded.
  EXPECT_EQ(tables.ConfigBundleData["main"].count("Good"), 1u);
  EXPECT_EQ(tables.ConfigBundleData["main"].count("Bad"), 0u);
  EXPECT_TRUE(log.Contains("Refused bundle Bad of world main"));
}

}  // namespace
