#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/fields/date_time_text.h"

#include "engine/fields/json_fields.h"
#include "engine/fields/math_codecs.h"
#include "engine/fields/text_fields.h"
#include "tests/support/test_support.h"

namespace Sample {

enum class Rarity { Common, Rare, Epic, Legendary };
VH_ENUM_NAMES(Rarity, Common, Rare, Epic, Legendary)

enum class Flags { None = 0, A = 1, B = 2, C = 4 };
VH_ENUM_FLAGS(Flags, None, A, B, C)

struct Slot {
  int Level = 1;
  double Revenue = 2.5;
  VH_FIELDS(Slot, Level, Revenue)
};

struct Base {
  std::string Session = "s";
  VH_FIELDS(Base, Session)
};

struct Record : Base {
  int Version = 3;
  std::string Name = "default";
  bool Enabled = false;
  uint32_t Seed = 7;
  Rarity Kind = Rarity::Rare;
  std::optional<int> Maybe;
  std::vector<Slot> Slots;
  std::map<std::string, double> Amounts;
  std::map<Rarity, int> ByRarity;
  Engine::Color Tint{1, 0, 0, 1};
  VH_FIELDS_EXTENDS(Record, Base, Version, Name, Enabled, Seed, Kind, Maybe, Slots, Amounts, ByRarity, Tint)
};

}  // namespace Sample

namespace {

using Engine::Fields::Json;
using Sample::Rarity;
using Sample::Record;

TEST(FieldsJsonTest, RoundTripKeepsEveryFieldIncludingBaseFields) {
  Record r;
  r.Session = "abc";
  r.Version = 9;
  r.Name = "Ünïcode \"quoted\"";
  r.Enabled = true;
  r.Seed = 4000000000u;
  r.Kind = Rarity::Legendary;
  r.Maybe = 42;
  r.Slots = {{2, 10.25}, {3, 1e30}};
  r.Amounts = {{"HA", 5}, {"main_Soft", 1234.5}};
  r.ByRarity = {{Rarity::Epic, 2}};
  r.Tint = {0, 1, 0, 0.5f};

  Json j = Engine::Fields::ToJson(r);
  EXPECT_EQ(j["Kind"], 3) << "saved records carry enums as numbers";
  EXPECT_EQ(j["ByRarity"].begin().key(), "Epic") << "dictionary keys are written as names";
  EXPECT_EQ(j["Session"], "abc");

  Record back;
  ASSERT_TRUE(Engine::Fields::FromJsonText(j.dump(), back));
  EXPECT_EQ(back.Session, "abc");
  EXPECT_EQ(back.Version, 9);
  EXPECT_EQ(back.Name, r.Name);
  EXPECT_TRUE(back.Enabled);
  EXPECT_EQ(back.Seed, 4000000000u);
  EXPECT_EQ(back.Kind, Rarity::Legendary);
  EXPECT_EQ(back.Maybe, 42);
  ASSERT_EQ(back.Slots.size(), 2u);
  EXPECT_EQ(back.Slots[1].Revenue, 1e30);
  EXPECT_EQ(back.Amounts.at("main_Soft"), 1234.5);
  EXPECT_EQ(back.ByRarity.at(Rarity::Epic), 2);
  EXPECT_NEAR(back.Tint.a, 0.5f, 0.01f);
}

TEST(FieldsJsonTest, MissingMembersKeepDefaultsNullClearsAndUnknownIsIgnored) {
  Record r;
  r.Maybe = 5;
  TestSupport::LogCapture log;
  ASSERT_TRUE(Engine::Fields::FromJsonText(R"({"Name": null, "Maybe": null, "Slots": null, "Extra": 1})", r));
  EXPECT_EQ(r.Version, 3);
  EXPECT_EQ(r.Name, "");
  EXPECT_FALSE(r.Maybe.has_value());
  EXPECT_TRUE(r.Slots.empty());
  EXPECT_TRUE(log.Errors().empty());
}

TEST(FieldsJsonTest, EnumsReadAsNamesOrNumbers) {
  Record r;
  ASSERT_TRUE(Engine::Fields::FromJsonText(R"({"Kind": "Epic"})", r));
  EXPECT_EQ(r.Kind, Rarity::Epic);
  ASSERT_TRUE(Engine::Fields::FromJsonText(R"({"Kind": 0})", r));
  EXPECT_EQ(r.Kind, Rarity::Common);
  Json named = Engine::Fields::ToJson(r, {.EnumsAsNames = true});
  EXPECT_EQ(named["Kind"], "Common");
}

struct BadCase {
  const char* Json;
  const char* PathInMessage;
};

class FieldsBadInputTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(FieldsBadInputTest, WrongValueLogsItsPathAndKeepsTheRest) {
  Record r;
  r.Version = 11;
  TestSupport::LogCapture log;
  std::string text = std::string("{\"Name\": \"kept\", ") + GetParam().Json + "}";
  EXPECT_FALSE(Engine::Fields::FromJsonText(text, r, "TestRecord"));
  EXPECT_EQ(r.Name, "kept") << "other fields are still read";
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("TestRecord"), std::string::npos);
  EXPECT_NE(log.Errors()[0].find(GetParam().PathInMessage), std::string::npos) << log.Errors()[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldsBadInputTest,
                         ::testing::Values(BadCase{R"("Version": "ten")", "'Version'"},
                                           BadCase{R"("Version": 1.5)", "'Version'"},
                                           BadCase{R"("Seed": -1)", "'Seed'"},
                                           BadCase{R"("Kind": "epic")", "'Kind'"},
                                           BadCase{R"("Enabled": 1)", "'Enabled'"},
                                           BadCase{R"("Slots": [{"Level": "x"}])", "'Slots[0].Level'"},
                                           BadCase{R"("Slots": {"a": 1})", "'Slots'"},
                                           BadCase{R"("ByRarity": {"Shiny": 1})", "'ByRarity.Shiny'"},
                                           BadCase{R"("Tint": "#12")", "'Tint'"}));

TEST(FieldsJsonTest, MalformedTextLeavesTheRecordUnchanged) {
  Record r;
  r.Version = 77;
  TestSupport::LogCapture log;
  EXPECT_FALSE(Engine::Fields::FromJsonText(R"({"Version": 1,)", r, "GlobalData"));
  EXPECT_EQ(r.Version, 77);
  EXPECT_TRUE(log.Contains("Could not parse GlobalData"));
}

struct TextCase {
  const char* Field;
  const char* Text;
  bool Ok;
};

class SetFieldFromTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(SetFieldFromTextTest, ConvertsWithInvariantRules) {
  Record r;
  const auto result = Engine::Fields::SetFieldFromText(r, GetParam().Field, GetParam().Text);
  EXPECT_EQ(result == Engine::Fields::SetResult::Set, GetParam().Ok) << GetParam().Field << " = " << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetFieldFromTextTest,
    ::testing::Values(TextCase{"Version", "42", true}, TextCase{"Version", " -7 ", true}, TextCase{"Version", "+3", true},
                      TextCase{"Version", "1,000", false}, TextCase{"Version", "4.0", false},
                      TextCase{"Version", "99999999999", false}, TextCase{"Seed", "-1", false},
                      TextCase{"Enabled", "TRUE", true}, TextCase{"Enabled", " false ", true},
                      TextCase{"Enabled", "yes", false}, TextCase{"Kind", "Epic", true}, TextCase{"Kind", "epic", false},
                      TextCase{"Kind", "2", true}, TextCase{"Name", "", true}, TextCase{"Maybe", "1", false},
                      TextCase{"Slots", "[]", false}, TextCase{"Nope", "1", false}));

TEST(FieldsTextTest, NumbersUseDotDecimalsCommaGroupsAndExponents) {
  double d = 0;
  EXPECT_TRUE(Engine::Fields::ParseText("1.5", d));
  EXPECT_EQ(d, 1.5);
  EXPECT_TRUE(Engine::Fields::ParseText("1,234.5", d));
  EXPECT_EQ(d, 1234.5);
  EXPECT_TRUE(Engine::Fields::ParseText("2e3", d));
  EXPECT_EQ(d, 2000);
  EXPECT_FALSE(Engine::Fields::ParseText("1.5x", d));
  EXPECT_EQ(d, 2000) << "a failed parse leaves the value";
  // A comma groups digits of the whole part only.
  for (const char* text : {"1.5,5", "2e3,0", "1.,5"}) EXPECT_FALSE(Engine::Fields::ParseText(text, d)) << text;
  EXPECT_EQ(d, 2000);

  Sample::Flags f{};
  EXPECT_TRUE(Engine::EnumParse("A, C", f));
  EXPECT_EQ(static_cast<int>(f), 5);
  EXPECT_FALSE(Engine::EnumParse("A, D", f));
}

TEST(FieldsTextTest, DateTimesReadInTheCultureIndependentForms) {
  using Engine::Fields::DateTime;
  struct Case {
    const char* Text;
    bool Reads;
    double UnixSeconds;
  };
  const Case cases[] = {
      {"1970-01-01", true, 0},
      {"2024-02-29T12:30:15", true, 1709209815},
      {"2024-02-29 12:30:15.25Z", true, 1709209815.25},
      {" 03/01/2024 00:00:00 ", true, 1709251200},
      {"03/01/2024", true, 1709251200},
      {"2023-02-29", false, 0},      // no such day
      {"2024-13-01", false, 0},
      {"2024-01-01T24:00:00", false, 0},
      {"2024-01-01X10:00", false, 0},
      {"03/01/2024T00:00", false, 0},  // "T" belongs to the ISO form only
      {"2024-1-1", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    DateTime value{-1};
    EXPECT_EQ(Engine::Fields::ParseText(c.Text, value), c.Reads);
    EXPECT_DOUBLE_EQ(value.UnixSeconds, c.Reads ? c.UnixSeconds : -1);
  }
  EXPECT_EQ(Engine::Fields::DateTimeText(DateTime{1709209815}), "2024-02-29T12:30:15Z");
  EXPECT_EQ(Engine::Fields::DateTimeText(DateTime{-86400}), "1969-12-31T00:00:00Z");
  DateTime back;
  ASSERT_TRUE(Engine::Fields::ParseText(Engine::Fields::DateTimeText(DateTime{1709209815.25}), back));
  EXPECT_DOUBLE_EQ(back.UnixSeconds, 1709209815.25);
}

}  // namespace
