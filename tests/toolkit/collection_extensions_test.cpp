/*
 * Checks the collection helpers on ordinary input and at their edges: missing keys, empty or null
 * collections, duplicates and ties. Many helpers answer a miss with a default value and an error
 * in the log, so the tests compare both the result and the exact log text. A LogCapture has to
 * exist before the call whose lines it should see, and is cleared where one test checks several
 * messages. The random helpers are seeded first where their draws are counted, which keeps the
 * outcome repeatable.
 */
#include <any>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "tests/support/test_support.h"
#include "toolkit/collection_extensions.h"
#include "toolkit/orr_assert.h"

namespace {

using namespace Scripts::Orrindale;
namespace CE = Scripts::Orrindale::CollectionExtensions;

// The expected messages show an Item by its ToString text, while operator== lets a test compare a
// returned default with Item{}.
struct Item {
  int Id = 0;
  std::string Name;
  std::string ToString() const { return Name; }
  bool operator==(const Item&) const = default;
};

enum class Slot { Head, Body };
// Gives the enumerators their names as text, which the tests below expect in messages and joined
// strings, such as Body in a tuple key.
VH_ENUM_NAMES(Slot, Head, Body)

TEST(OrrAssert, LogsOnlyWhenTheConditionFails) {
  // The two passing asserts must leave the log empty. The failing ones log a standard text when no
  // message is given, and otherwise the message itself.
  TestSupport::LogCapture log;
  Orr::Assert(true);
  Orr::Assert(true, "never");
  EXPECT_TRUE(log.Errors().empty());
  Orr::Assert(false);
  Orr::Assert(false, "Slot missing");
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Assertion Failure", "Slot missing"}));
}

// A miss gives the value type's default, 0 for a double and nullptr for a shared_ptr. The error
// names the key asked for and then lists the keys present, so a misspelt key can be spotted from
// the log alone.
TEST(CollectionGet, MissingKeyListsEveryKeyAndGivesTheDefault) {
  TestSupport::LogCapture log;
  const std::map<std::string, double> amounts{{"a", 1.5}, {"b", 2}};
  EXPECT_DOUBLE_EQ(CE::Get(amounts, "b"), 2);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_DOUBLE_EQ(CE::Get(amounts, "x"), 0);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0], "Error getting value from dictionary. Key: x\nAll keys:\na, b");

  const std::map<std::tuple<std::string, Slot>, std::shared_ptr<Item>> gear{
      {{"hat", Slot::Head}, std::make_shared<Item>(Item{1, "Hat"})}};
  // Drops the line from the first miss, so that at(0) below is the one about the tuple key.
  log.Clear();
  EXPECT_EQ(CE::Get(gear, std::make_tuple(std::string("coat"), Slot::Body)), nullptr);
  EXPECT_EQ(log.Errors().at(0), "Error getting value from dictionary. Key: (coat, Body)\nAll keys:\n(hat, Head)");
}

// A lookup holds several values per key, in the order they were added, so a gives 1 and 2. Pointer
// keys are shown through the object they point to, and a null key is a legal key that prints as
// NULL.
TEST(CollectionGet, LookupMissGivesAnEmptyGroupAndShowsNullKeys) {
  TestSupport::LogCapture log;
  Lookup<const Item*, int> lookup;
  const Item a{1, "A"};
  lookup.Add(&a, 1);
  lookup.Add(&a, 2);
  lookup.Add(nullptr, 3);
  EXPECT_EQ(CE::Get(lookup, &a, "lookup"), (std::vector<int>{1, 2}));
  const Item other{2, "B"};
  EXPECT_TRUE(CE::Get(lookup, &other, "lookup").empty());
  EXPECT_EQ(log.Errors().at(0), "Error getting value from lookup. Key: B\nAll keys:\nA, NULL");
}

// Covers two forms of Get on a list. One takes a selector and a wanted value and lists the
// selected values with a separator after the last one too; the other takes a predicate and lists
// the items without it. Code that reads these messages would notice a change in either.
TEST(CollectionGet, ListBySelectorReportsEveryValueWithTrailingSeparator) {
  TestSupport::LogCapture log;
  const std::vector<Item> items{{1, "one"}, {2, "two"}};
  EXPECT_EQ(CE::Get(items, [](const Item& i) { return i.Id; }, 2).Name, "two");
  EXPECT_EQ(CE::Get(items, [](const Item& i) { return i.Id; }, 5), Item{});
  EXPECT_EQ(log.Errors().at(0), "Couldn't find item in list with value: 5, contents: 1, 2, ");

  log.Clear();
  EXPECT_EQ(CE::Get(items, [](const Item& i) { return i.Name.size() > 5; }), Item{});
  EXPECT_EQ(log.Errors().at(0), "Get could not find element. Contents: one, two");
  EXPECT_EQ(CE::Get(items, [](const Item& i) { return i.Id == 1; }).Name, "one");
}

// Without a fallback the result is a pair of value and found flag; with one it is the bare value.
// On a list TryGet takes the first match and TryLast the last, so of the two items with Id 2 they
// return two and deux.
TEST(CollectionTryGet, ReportsFoundWithoutLogging) {
  TestSupport::LogCapture log;
  const std::unordered_map<std::string, int> counts{{"a", 3}};
  auto [value, found] = CE::TryGet(counts, "a");
  EXPECT_TRUE(found);
  EXPECT_EQ(value, 3);
  auto [missing, missingFound] = CE::TryGet(counts, "z");
  EXPECT_FALSE(missingFound);
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(CE::TryGet(counts, "z", 9), 9);
  EXPECT_EQ(CE::TryGet(counts, "a", 9), 3);

  const std::vector<Item> items{{1, "one"}, {2, "two"}, {2, "deux"}};
  EXPECT_EQ(CE::TryGet(items, [](const Item& i) { return i.Id; }, 2).first.Name, "two");
  EXPECT_FALSE(CE::TryGet(items, [](const Item& i) { return i.Id; }, 7).second);
  EXPECT_EQ(CE::TryLast(items, [](const Item& i) { return i.Id == 2; }).first.Name, "deux");
  EXPECT_FALSE(CE::TryLast(items, [](const Item& i) { return i.Id == 3; }).second);
  EXPECT_TRUE(log.Errors().empty());
}

TEST(CollectionGetOrInsertDefault, InsertsSoTheSecondCallFindsIt) {
  std::map<std::string, int> counts;
  EXPECT_EQ(CE::GetOrInsertDefault(counts, "k", 4), 4);
  EXPECT_TRUE(counts.contains("k"));
  // The key exists by now, so the 9 is ignored. The result is a reference into the map, so adding
  // 1 turns the stored 4 into 5.
  CE::GetOrInsertDefault(counts, "k", 9) += 1;
  EXPECT_EQ(counts.at("k"), 5);
  EXPECT_EQ(CE::GetOrInsertDefault(counts, "other"), 0);
}

// Three kinds of miss are kept apart. An absent key gives the fallback 1, an empty std::any gives
// the type's own default 0, and a value of another type gives the fallback and also logs.
TEST(CollectionConvertOrDefault, MissingEmptyAndWrongType) {
  TestSupport::LogCapture log;
  const std::map<std::string, std::any> values{{"n", 5}, {"empty", std::any{}}, {"text", std::string("x")}};
  EXPECT_EQ(CE::ConvertOrDefault(values, "n", 1), 5);
  EXPECT_EQ(CE::ConvertOrDefault(values, "gone", 1), 1);
  EXPECT_EQ(CE::ConvertOrDefault(values, "empty", 1), 0);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(CE::ConvertOrDefault(values, "text", 1), 1);
  EXPECT_TRUE(log.Contains("the value under text is not a int"));
}

TEST(CollectionToDictionary, LaterDuplicateOverwritesAfterAWarning) {
  TestSupport::LogCapture log;
  const std::vector<std::pair<std::string, double>> pairs{{"a", 1.0}, {"b", 2.0}, {"a", 3.0}};
  // Converts each pair to a key and an int. Key a comes twice, so its 1 is replaced by 3 and the
  // map ends with two entries.
  auto map = CE::ToDictionary(pairs, [](const auto& p) { return std::pair<std::string, int>(p.first, static_cast<int>(p.second)); });
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("a"), 3);
  EXPECT_EQ(log.Warnings(), (std::vector<std::string>{"Duplicate key:a found in collection. Data will be overwritten"}));

  std::map<std::string, std::any> dest{{"a", std::any(1)}};
  const std::map<std::string, std::string> source{{"a", "x"}, {"b", "y"}};
  // Existing keys are overwritten without regard to the type they held: a starts as an int and
  // ends as a std::string, which any_cast must name exactly or it throws.
  CE::AddAllKVPFrom(dest, source);
  EXPECT_EQ(std::any_cast<std::string>(dest.at("a")), "x");
  EXPECT_EQ(std::any_cast<std::string>(dest.at("b")), "y");
}

TEST(CollectionStringSeparate, SeparatorOnlyBetweenItems) {
  const std::vector<std::string> abc{"a", "b", "c"};
  EXPECT_EQ(CE::StringSeparate(abc, ", "), "a, b, c");
  EXPECT_EQ(CE::StringSeparate(std::vector<std::string>{"a"}, ", "), "a");
  EXPECT_EQ(CE::StringSeparate(std::vector<std::string>{}, ", "), "");
  const std::vector<std::shared_ptr<Item>> withEmpty{std::make_shared<Item>(Item{1, "x"}), nullptr};
  // A null element contributes empty text but still gets its separator, so the position of the gap
  // stays visible.
  EXPECT_EQ(CE::StringSeparate(withEmpty, "|"), "x|");
  const std::vector<std::pair<std::string, int>> pairs{{"HA", 5}, {"SU", 2}};
  EXPECT_EQ(CE::StringSeparate(pairs, "; "), "[HA, 5]; [SU, 2]");
  // The selector runs before the text is built, so 5 and 2 are doubled and joined as 10+4.
  EXPECT_EQ(CE::StringSeparate(pairs, [](const auto& p) { return p.second * 2; }, "+"), "10+4");
  EXPECT_EQ(CE::StringSeparate(std::vector<Slot>{Slot::Head, Slot::Body}, ","), "Head,Body");
}

// The helpers take a pointer, where null counts as empty, or the collection itself.
TEST(CollectionEmptiness, AbsentOrEmpty) {
  const std::vector<int> empty, one{1};
  const std::vector<int>* none = nullptr;
  EXPECT_TRUE(CE::IsNullOrEmpty(none));
  EXPECT_TRUE(CE::IsNullOrEmpty(empty));
  EXPECT_FALSE(CE::IsNullOrEmpty(one));
  EXPECT_FALSE(CE::Has(none));
  EXPECT_TRUE(CE::Has(&one));
  EXPECT_TRUE(CE::IsNullOrEmpty(std::map<std::string, double>{}));
}

TEST(CollectionPop, TakesTheLastAndSurvivesAnEmptyList) {
  TestSupport::LogCapture log;
  std::vector<int> stack{1, 2, 3};
  EXPECT_EQ(CE::Pop(stack), 3);
  EXPECT_EQ(stack, (std::vector<int>{1, 2}));
  std::vector<int> empty;
  // An empty list gives the element type's default and logs. A null list does the same with a
  // different message, so the two cases can be told apart.
  EXPECT_EQ(CE::Pop(empty), 0);
  EXPECT_EQ(CE::Pop(static_cast<std::vector<int>*>(nullptr)), 0);
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"List was empty", "List was null"}));
}

TEST(CollectionRandom, PicksInsideTheListAndAssertsOnEmpty) {
  TestSupport::LogCapture log;
  // A fixed seed makes the 200 draws the same on every run, so the check that each item turns up
  // cannot fail by chance.
  Engine::Random::InitState(7);
  const std::vector<int> list{10, 20, 30};
  bool seen[3] = {};
  for (int i = 0; i < 200; ++i) {
    const int v = CE::GetRandom(list);
    ASSERT_TRUE(v == 10 || v == 20 || v == 30);
    // Maps 10, 20 and 30 to the indexes 0, 1 and 2.
    seen[v / 10 - 1] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  EXPECT_TRUE(log.Errors().empty());

  EXPECT_EQ(CE::GetRandom(std::vector<int>{}), 0);
  // With a fallback given, an empty list is an expected case and logs nothing. That is why the
  // check below finds only two errors for three calls.
  EXPECT_EQ(CE::GetRandom(std::vector<int>{}, 42), 42);
  const std::array<int, 0> noItems{};
  EXPECT_EQ(CE::GetRandom(noItems), 0);
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"list had count 0", "array had length 0"}));

  EXPECT_EQ(CE::GetRandomIndex(std::vector<int>{}), -1);
  const int index = CE::GetRandomIndex(std::array<int, 4>{});
  EXPECT_TRUE(index >= 0 && index < 4);
}

// The pick is the first item whose running weight sum reaches the draw. The weights 0, 0 and 5
// give the sums 0, 0 and 5, so a draw of 0 stops at item 1 while 0.001 has to go on to item 3.
TEST(CollectionWeightedRandom, ZeroWeightsOnlyWinOnAZeroDraw) {
  const std::vector<int> items{1, 2, 3};
  const auto weight = [](int i) { return i == 3 ? 5.0f : 0.0f; };
  EXPECT_EQ(CE::Detail::PickWeighted(items, weight, 0.0f), 1);  // running sum 0 >= 0
  EXPECT_EQ(CE::Detail::PickWeighted(items, weight, 0.001f), 3);
  EXPECT_EQ(CE::Detail::PickWeighted(items, weight, 5.0f), 3);
  // Rounding that leaves no item picks the first.
  EXPECT_EQ(CE::Detail::PickWeighted(items, weight, 6.0f), 1);

  Engine::Random::InitState(3);
  int thirds = 0;
  for (int i = 0; i < 100; ++i) thirds += CE::GetWeightedRandom(items, weight) == 3;
  // Leaves room for one draw of exactly zero, the only draw that item 1 can win here.
  EXPECT_GE(thirds, 99);

  TestSupport::LogCapture log;
  EXPECT_EQ(CE::GetWeightedRandom(std::vector<int>{}, weight), 0);
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"list had count 0"}));
}

TEST(CollectionClosest, EarliestAmongEqualDistances) {
  const std::vector<Item> items{{1, "a"}, {2, "b"}, {3, "c"}};
  const auto position = [](const Item& i) { return Engine::Vector2(static_cast<float>(i.Id * 10), 0); };
  // The items sit at x = 10, 20 and 30, so from 21 the distances are 11, 1 and 9.
  EXPECT_EQ(CE::GetClosest(items, position, Engine::Vector2(21, 0)).first.Id, 2);
  EXPECT_EQ(CE::GetClosest(items, position, Engine::Vector2(15, 0)).first.Id, 1);  // tie: the earlier
  EXPECT_FALSE(CE::GetClosest(std::vector<Item>{}, position, Engine::Vector2()).second);

  // The second part of the pair says whether the item counts. With item 2 left out, item 3 at
  // distance 9 beats item 1 at 11.
  const auto skipTwo = [&](const Item& i) { return std::make_pair(Engine::Vector3(position(i)), i.Id != 2); };
  EXPECT_EQ(CE::GetClosestSkipSome(items, skipTwo, Engine::Vector3(21, 0, 0)).first.Id, 3);
}

// Among equal extremes the earliest item wins, so 7 gives b and not c, and 1 gives d and not e.
TEST(CollectionMaxMin, FirstOfTheExtremes) {
  const std::vector<Item> items{{3, "a"}, {7, "b"}, {7, "c"}, {1, "d"}, {1, "e"}};
  EXPECT_EQ(CE::MaxBy(items, [](const Item& i) { return i.Id; }).Name, "b");
  EXPECT_EQ(CE::MinBy(items, [](const Item& i) { return i.Id; }).Name, "d");
  // The comparer reverses the order, so the maximum under std::greater is the smallest Id.
  EXPECT_EQ(CE::MaxBy(items, [](const Item& i) { return i.Id; }, std::greater<>{}).Name, "d");
  EXPECT_EQ(CE::MaxBy(std::vector<Item>{}, [](const Item& i) { return i.Id; }), Item{});

  std::string key;
  int value = 0;
  CE::Deconstruct(std::pair<std::string, int>("HA", 5), key, value);
  EXPECT_EQ(key, "HA");
  EXPECT_EQ(value, 5);
}

}  // namespace
