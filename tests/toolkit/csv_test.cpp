/*
 * Tests reading CSV text in layers: one cell into a typed field, text into lines and cells, and
 * whole sheets into records or a keyed map. The record types list their fields by macro, which
 * lets the loader find a field by its column name. The common rule is that a cell which is empty
 * or does not convert leaves the field at the value it had. The defaults in the records are
 * therefore often not zero, so that a kept value can be told from a cleared one.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/fields/fields.h"
#include "tests/support/test_support.h"
#include "toolkit/csv.h"

namespace CsvTest {

// The order matters: the enumerators count from 0, so the cell text 3 means Legendary.
enum class Rarity { Common, Rare, Epic, Legendary };
VH_ENUM_NAMES(Rarity, Common, Rare, Epic, Legendary)

enum class Platforms : unsigned { None = 0, Android = 1, Ios = 2 };
// Registers the values as flags that may be combined in one cell, so Android and Ios together read
// as 1 | 2 = 3.
VH_ENUM_FLAGS(Platforms, None, Android, Ios)

// A stand-in for a date-time type that plugs its own text reading in.
struct DayStamp {
  int Day = 0;
};

}  // namespace CsvTest

// The specialization has to come before the first use that would instantiate the codec for
// DayStamp, so it stands ahead of the tests and in between the two parts of the namespace.
template <>
struct Engine::Fields::TextCodec<CsvTest::DayStamp> {
  static bool Parse(std::string_view text, CsvTest::DayStamp& out) {
    // Accepts ten characters with a dash at index 4, so "soon" is refused before substr looks at
    // index 8. For 2024-05-17 the two characters from index 8 give day 17.
    if (text.size() != 10 || text[4] != '-') return false;
    out.Day = std::stoi(std::string(text.substr(8, 2)));
    return true;
  }
};

namespace CsvTest {
namespace {

using Scripts::Orrindale::CSV;

// One field for each kind of conversion. List and Maybe have types that a cell cannot fill, and
// are here for the failure cases.
struct Settings {
  int Count = 7;
  double Scale = 1;
  float Ratio = 0;
  bool Enabled = false;
  char Letter = '-';
  std::string Text = "default";
  Rarity Tier = Rarity::Common;
  Platforms Targets = Platforms::None;
  uint32_t Mask = 0;
  DayStamp Stamp;
  std::vector<int> List;
  std::optional<int> Maybe;
  // A field has to be named here to be reachable by its column name; one that is not gets the "no
  // field named" error.
  VH_FIELDS(Settings, Count, Scale, Ratio, Enabled, Letter, Text, Tier, Targets, Mask, Stamp, List, Maybe)
};

TEST(SetValueFromString, ConvertsByTheFieldsType) {
  TestSupport::LogCapture log;
  Settings s;
  EXPECT_TRUE(CSV::SetValueFromString(s, "Count", " -42 "));
  EXPECT_EQ(s.Count, -42);
  EXPECT_TRUE(CSV::SetValueFromString(s, "Scale", "1.5"));
  EXPECT_DOUBLE_EQ(s.Scale, 1.5);
  // Doubles may carry thousands separators and an exponent: 1,234.5 times 10 is 12345. Integers
  // refuse the comma, as a case further down shows.
  EXPECT_TRUE(CSV::SetValueFromString(s, "Scale", "1,234.5e1"));
  EXPECT_DOUBLE_EQ(s.Scale, 12345);
  EXPECT_TRUE(CSV::SetValueFromString(s, "Ratio", "0.25"));
  EXPECT_FLOAT_EQ(s.Ratio, 0.25f);
  EXPECT_TRUE(CSV::SetValueFromString(s, "Enabled", "true"));
  EXPECT_TRUE(s.Enabled);
  EXPECT_TRUE(CSV::SetValueFromString(s, "Enabled", " FALSE "));
  EXPECT_FALSE(s.Enabled);
  EXPECT_TRUE(CSV::SetValueFromString(s, "Letter", "x"));
  EXPECT_EQ(s.Letter, 'x');
  EXPECT_TRUE(CSV::SetValueFromString(s, "Tier", "Epic"));
  EXPECT_EQ(s.Tier, Rarity::Epic);
  EXPECT_TRUE(CSV::SetValueFromString(s, "Tier", "3"));
  EXPECT_EQ(s.Tier, Rarity::Legendary);
  // The quotes around the cell are removed before the list of flag names is split.
  EXPECT_TRUE(CSV::SetValueFromString(s, "Targets", "\"Android, Ios\""));
  EXPECT_EQ(s.Targets, static_cast<Platforms>(3));
  // This number is above the largest 32-bit signed int, so it shows that unsigned fields are not
  // read through an int.
  EXPECT_TRUE(CSV::SetValueFromString(s, "Mask", "4000000000"));
  EXPECT_EQ(s.Mask, 4000000000u);
  EXPECT_TRUE(CSV::SetValueFromString(s, "Stamp", "2024-05-17"));
  EXPECT_EQ(s.Stamp.Day, 17);
  EXPECT_TRUE(log.Errors().empty());
}

// Quotes are stripped from both ends, however many there are, and those inside the text stay. A
// backslash followed by n, two characters in the cell, becomes one line break.
TEST(SetValueFromString, QuotesAndLineBreaks) {
  Settings s;
  const struct {
    const char* Cell;
    const char* Stored;
  } cases[] = {
      {"\"x\"", "x"},
      {"\"x", "x"},                    // a quote only at the start
      {"\"\"x\"\"", "x"},              // every quote at the ends
      {"\"b,c\"", "b,c"},
      {"say \"hi\" now", "say \"hi\" now"},  // quotes inside stay
      {"one\\ntwo", "one\ntwo"},
      {"\\n", "\n"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(CSV::SetValueFromString(s, "Text", c.Cell)) << c.Cell;
    EXPECT_EQ(s.Text, c.Stored) << c.Cell;
  }
}

// An empty cell counts as success and changes nothing, so a blank in a sheet means the default and
// not zero or empty text.
TEST(SetValueFromString, EmptyValueKeepsTheField) {
  Settings s;
  s.Count = 12;
  EXPECT_TRUE(CSV::SetValueFromString(s, "Count", ""));
  EXPECT_EQ(s.Count, 12);  // not 0
  EXPECT_TRUE(CSV::SetValueFromString(s, "Text", ""));
  EXPECT_EQ(s.Text, "default");
}

TEST(SetValueFromString, BadTextLeavesTheFieldAndLogsOneClearLine) {
  const struct {
    const char* Field;
    const char* Value;
    const char* Logged;
  } cases[] = {
      {"Enabled", "yes", "CSV: could not set Settings.Enabled from \"yes\": not a valid bool"},
      {"Tier", "epic", "CSV: could not set Settings.Tier from \"epic\": not a valid Rarity"},
      {"Count", "12abc", "CSV: could not set Settings.Count from \"12abc\": not a valid int"},
      {"Count", "1,000", "CSV: could not set Settings.Count from \"1,000\": not a valid int"},
      {"Count", "99999999999", "CSV: could not set Settings.Count from \"99999999999\": not a valid int"},
      {"Mask", "-1", "CSV: could not set Settings.Mask from \"-1\": not a valid uint"},
      {"Scale", "1.5.5", "CSV: could not set Settings.Scale from \"1.5.5\": not a valid double"},
      {"Letter", "xy", "CSV: could not set Settings.Letter from \"xy\": not a valid char"},
      {"Targets", "Android, Web", "CSV: could not set Settings.Targets from \"Android, Web\": not a valid Platforms"},
      {"Stamp", "soon", "CSV: could not set Settings.Stamp from \"soon\": not a valid DayStamp"},
      {"List", "1,2", "CSV: could not set Settings.List from \"1,2\""},
      {"Maybe", "5", "CSV: could not set Settings.Maybe from \"5\""},
      {"Nope", "5", "CSV: Settings has no field named Nope"},
  };
  for (const auto& c : cases) {
    // The log and the record are new for each case, so exactly one error can be demanded and no
    // earlier case can hide a change.
    TestSupport::LogCapture log;
    Settings s;
    // Differs from both the default 7 and from zero, so resetting the field would show up as well
    // as overwriting it.
    s.Count = 3;
    EXPECT_FALSE(CSV::SetValueFromString(s, c.Field, c.Value)) << c.Field << " " << c.Value;
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u) << c.Field << " " << c.Value;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the logged line may go on after the expected text.
    EXPECT_EQ(errors[0].rfind(c.Logged, 0), 0u) << errors[0];
    // Nothing changed.
    EXPECT_EQ(s.Count, 3);
    EXPECT_EQ(s.Enabled, false);
    EXPECT_EQ(s.Tier, Rarity::Common);
    EXPECT_EQ(s.Mask, 0u);
    EXPECT_DOUBLE_EQ(s.Scale, 1);
    EXPECT_EQ(s.Letter, '-');
    EXPECT_EQ(s.Targets, Platforms::None);
    EXPECT_EQ(s.Stamp.Day, 0);
    EXPECT_TRUE(s.List.empty());
    EXPECT_FALSE(s.Maybe.has_value());
  }
}

TEST(CsvReader, LinesCellsAndHeader) {
  // A carriage return with a line feed is one break, and either character alone is one as well.
  EXPECT_EQ(CSV::GetCsvLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // Empty lines are kept, and a break at the very end yields a last empty line. LoadSheet turns
  // that line into an extra record.
  EXPECT_EQ(CSV::GetCsvLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(CSV::GetCsvLines(""), (std::vector<std::string>{""}));

  const struct {
    const char* Line;
    std::vector<std::string> Cells;
  } rows[] = {
      {"a,\"b,c\",d", {"a", "\"b,c\"", "d"}},
      {"a, b ,c", {"a", " b ", "c"}},
      {"", {""}},
      {",", {"", ""}},
      {"\"x,\"\"y\"\",z\",w", {"\"x,\"\"y\"\",z\"", "w"}},  // doubled quotes are not unescaped
      {"a,\"open,b", {"a,\"open", "b"}},  // an unclosed quote: only commas after it separate
  };
  // The cells keep their quotes and spaces at this stage; the quotes come off only when a value is
  // set into a field.
  for (const auto& r : rows) EXPECT_EQ(CSV::GetRowValues(r.Line), r.Cells) << r.Line;

  // A repeated column name keeps its last position, so Id maps to 2 and not 0, and the map has two
  // entries for three columns.
  const auto header = CSV::GetHeaderMappingsForCSV("Id,Name,Id");
  EXPECT_EQ(header.size(), 2u);
  EXPECT_EQ(header.at("Id"), 2);
  EXPECT_EQ(header.at("Name"), 1);
}

// Cost, Tier and Note start at values that differ from the type's zero, so a test can tell that a
// cell was skipped.
struct Row {
  std::string Id;
  int Cost = -1;
  Rarity Tier = Rarity::Rare;
  std::string Note = "none";
  VH_FIELDS(Row, Id, Cost, Tier, Note)
};

TEST(LoadSheet, OneRecordPerRowMatchedByColumnName) {
  TestSupport::LogCapture log;
  // The columns are in a different order from the fields, which shows that matching goes by name.
  // The quoted comma in the first row must not start a new cell.
  const auto rows = CSV::LoadSheet<Row>("Tier,Id,Cost,Note\nEpic,card_a,100,\"big, shiny\"\nCommon,card_b,5\n");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Id, "card_a");
  EXPECT_EQ(rows[0].Cost, 100);
  EXPECT_EQ(rows[0].Tier, Rarity::Epic);
  EXPECT_EQ(rows[0].Note, "big, shiny");
  // A short row leaves the missing cells' fields at their defaults.
  EXPECT_EQ(rows[1].Id, "card_b");
  EXPECT_EQ(rows[1].Note, "none");
  // The trailing line break gives one more record, all defaults.
  EXPECT_EQ(rows[2].Id, "");
  EXPECT_EQ(rows[2].Cost, -1);
  EXPECT_EQ(rows[2].Tier, Rarity::Rare);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_TRUE(log.Warnings().empty());
}

TEST(LoadSheet, MissingColumnsWarnPerFieldAndRowAndBadCellsKeepDefaults) {
  TestSupport::LogCapture log;
  const auto rows = CSV::LoadSheet<Row>("Id,Cost\na,ten\nb,3");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Cost, -1);  // "ten" did not convert
  EXPECT_EQ(rows[1].Cost, 3);
  // Tier and Note are both absent from the header, and the warning is given again for each of the
  // two rows, so each text appears twice.
  EXPECT_EQ(log.Count("Failed to find Tier in the csv for Row... skipping"), 2u);
  EXPECT_EQ(log.Count("Failed to find Note in the csv for Row... skipping"), 2u);
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                              "CSV: could not set Row.Cost from \"ten\": not a valid int; the field keeps its value"}));
  // A header without rows gives no records, unlike a sheet that ends in a line break.
  EXPECT_TRUE(CSV::LoadSheet<Row>("Id,Cost,Tier,Note").empty());
}

TEST(LoadSheetDictionary, KeyedByTheKeyFunction) {
  TestSupport::LogCapture log;
  const auto byId =
      CSV::LoadSheetDictionary<Row>("Id,Cost,Tier,Note\na,1,Epic,x\nb,2,Rare,y\na,3,Common,z", [](const Row& r) { return r.Id; });
  ASSERT_EQ(byId.size(), 2u);
  // The later row with key a, whose Cost is 3, is dropped with an error. This is the reverse of
  // ToDictionary in the collection helpers, where the later duplicate wins.
  EXPECT_EQ(byId.at("a").Cost, 1);  // the first row with a key is kept
  EXPECT_EQ(byId.at("b").Tier, Rarity::Rare);
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_TRUE(log.Contains("has the key a twice"));
}

}  // namespace
}  // namespace CsvTest
