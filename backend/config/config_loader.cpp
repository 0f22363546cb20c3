/*
 * Turns the texts of the configuration tables into the typed ConfigTables. LoadConfigTables drives
 * one Parser through the tables in a fixed order; the Parser finds each text, reads it as a single
 * value, a typed sheet or a dictionary sheet, and adds up errors in the shared report. Bad data
 * does not abort the load: a table keeps its defaults, or a row or cell is left out, and the error
 * is counted. The forced-update check sits near the front and can end the load before the sheets
 * are read.
 */
#include "backend/config/config_loader.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "backend/config/bundle_validation.h"
#include "backend/config/production_config_checks.h"
#include "backend/game_settings_object.h"
#include "backend/rules/event_rules.h"
#include "engine/core/bounded_json.h"
#include "engine/core/log.h"
#include "engine/fields/json_fields.h"
#include "engine/fields/text_fields.h"
#include "toolkit/collection_extensions.h"
#include "toolkit/orr_time.h"

namespace Scripts::Configs {

namespace {

using Engine::Log;
using Json = Engine::Fields::Json;
using OrderedJson = nlohmann::ordered_json;

// One spreadsheet row of a dictionary sheet: (column, cell) in row order.
using DictionaryRow = std::vector<std::pair<std::string, std::string>>;

// Keeps references to the input and the report, so both must outlive it. The Load functions below
// share one instance, which puts their errors into the same count.
class Parser {
 public:
  Parser(const ConfigLoadInput& input, ConfigLoadReport& report) : input_(input), report_(report) {}

  void Error(const std::string& message) {
    ++report_.Errors;
    Log::Error(message);
  }

  // The table's text, or nothing (logged) when the table is absent.
  const std::string* Text(const std::string& key) {
    if (input_.AllConfigs) {
      auto it = input_.AllConfigs->find(key);
      if (it != input_.AllConfigs->end()) return &it->second;
    }
    Error(fmt::format("Configuration table {} is missing; its defaults are used", key));
    return nullptr;
  }

  // False means the table is absent or not JSON. Either has already been counted, so callers just
  // return.
  bool ParseTable(const std::string& key, Json& out) {
    const std::string* text = Text(key);
    if (!text) return false;
    if (!Engine::Fields::ParseJson(*text, out, "table " + key)) {
      ++report_.Errors;
      return false;
    }
    return true;
  }

  // One JSON value (object or nested map) into `out`; `out` keeps its
  // defaults when the text is not JSON or not of the expected shape.
  template <class T>
  void ReadValueTable(const std::string& key, const std::string& text, T& out, bool needObject = true) {
    Json json;
    if (!Engine::Fields::ParseJson(text, json, "table " + key)) {
      ++report_.Errors;
      return;
    }
    // The shape is checked before anything is read, so a list or a bare number where an object
    // belongs leaves the defaults in place.
    if (needObject && !json.is_object()) {
      Error(fmt::format("Could not read table {}: expected an object, got {}", key,
                        Engine::Fields::Detail::JsonTypeName(json)));
      return;
    }
    Engine::Fields::ReadContext ctx = Context(key);
    // The value is built aside and then replaces the target whole. Field errors are counted but do
    // not hold it back; only the returns above leave the target untouched.
    T value{};
    Engine::Fields::ReadValue(json, value, ctx, "");
    report_.Errors += ctx.Errors;
    out = std::move(value);
  }

  template <class T>
  void ReadObjectTable(const std::string& key, T& out) {
    if (const std::string* text = Text(key)) ReadValueTable(key, *text, out);
  }

  // A typed sheet: a list of row objects, member names = field names.
  template <class Row>
  void ReadTypedSheet(const std::string& key, std::vector<Row>& out) {
    Json json;
    if (!ParseTable(key, json)) return;
    if (!json.is_array()) {
      Error(fmt::format("Could not read table {}: expected a list of rows, got {}", key,
                        Engine::Fields::Detail::JsonTypeName(json)));
      return;
    }
    // Rows are gathered aside, so a table of the wrong shape leaves the target unchanged. An
    // element that is not an object is dropped, while a row with unreadable fields is counted and
    // kept.
    std::vector<Row> rows;
    rows.reserve(json.size());
    for (size_t i = 0; i < json.size(); ++i) {
      if (!json[i].is_object()) {
        Error(fmt::format("Could not read table {} row {}: expected an object, got {}; the row is left out", key, i,
                          Engine::Fields::Detail::JsonTypeName(json[i])));
        continue;
      }
      Engine::Fields::ReadContext ctx = Context(key);
      Row row{};
      Engine::Fields::ReadValue(json[i], row, ctx, fmt::format("[{}]", i));
      report_.Errors += ctx.Errors;
      rows.push_back(std::move(row));
    }
    out = std::move(rows);
  }

  // A dictionary sheet: a list of objects whose members are texts.
  bool ReadDictionarySheet(const std::string& key, std::vector<DictionaryRow>& rows) {
    const std::string* text = Text(key);
    if (!text) return false;
    // The ordered form keeps the columns in the order of the text; the plain JSON type would sort
    // them by name.
    OrderedJson json = Engine::BoundedJson::ParseOrdered(*text);
    if (json.is_discarded()) {
      Error(fmt::format("Could not parse table {}: the text is not valid JSON or nests too deep", key));
      return false;
    }
    if (!json.is_array()) {
      Error(fmt::format("Could not read table {}: expected a list of rows", key));
      return false;
    }
    // Only objects become rows, so the index that the Load functions use counts the kept rows.
    // Cells that are null become empty texts, the same as a blank cell.
    for (size_t i = 0; i < json.size(); ++i) {
      const auto& row = json[i];
      if (!row.is_object()) {
        Error(fmt::format("Could not read table {} row {}: expected an object; the row is left out", key, i));
        continue;
      }
      DictionaryRow cells;
      for (auto it = row.begin(); it != row.end(); ++it) {
        const auto& v = it.value();
        if (v.is_string()) {
          cells.emplace_back(it.key(), v.get<std::string>());
        } else if (v.is_null()) {
          cells.emplace_back(it.key(), std::string());
        } else if (v.is_number() || v.is_boolean()) {
          // Spreadsheet exports sometimes write bare numbers; take their text.
          cells.emplace_back(it.key(), v.dump());
        } else {
          Error(fmt::format("Could not read table {} row {} column {}: expected a text; the cell is left empty", key, i,
                            it.key()));
          cells.emplace_back(it.key(), std::string());
        }
      }
      rows.push_back(std::move(cells));
    }
    return true;
  }

  Engine::Fields::ReadContext Context(const std::string& key) const {
    Engine::Fields::ReadContext ctx;
    ctx.What = "table " + key;
    ctx.TextScalars = true;
    return ctx;
  }

  // A strict cell of a dictionary sheet; false (logged) when it does not convert.
  template <class T>
  bool Cell(const std::string& key, size_t row, const DictionaryRow& cells, std::string_view column, T& out) {
    // A missing column and a text that does not convert are treated alike: one error and false.
    // The output is written only on success, so the caller's default stays otherwise.
    const std::string* text = Find(cells, column);
    T value{};
    if (text && Engine::Fields::ParseText(*text, value)) {
      out = value;
      return true;
    }
    Error(fmt::format("Could not read table {} row {}: {} \"{}\" is not a valid {}", key, row, column,
                      text ? *text : std::string(), ExpectedName<T>()));
    return false;
  }

  // nullptr tells an absent column from an empty cell, a difference that Value drops by returning
  // an empty text for both.
  static const std::string* Find(const DictionaryRow& cells, std::string_view column) {
    for (const auto& [name, value] : cells)
      if (name == column) return &value;
    return nullptr;
  }
  static std::string Value(const DictionaryRow& cells, std::string_view column) {
    const std::string* v = Find(cells, column);
    return v ? *v : std::string();
  }

  template <class T>
  static std::string_view ExpectedName() {
    // bool has to be tested first, because it is an integral type as well and would be described
    // as a whole number.
    if constexpr (std::is_same_v<T, bool>) return "true or false";
    else if constexpr (std::is_enum_v<T>) return "name";
    else if constexpr (std::is_integral_v<T>) return "whole number";
    else return "number";
  }

  const ConfigLoadInput& input_;
  ConfigLoadReport& report_;
};

// Each row becomes one generator slot of its world and prestige. Columns without a fixed name are
// milestones: the header is the level and the cell is the multiplier gained there.
void LoadPrestiges(Parser& p, ConfigTables& t) {
  const std::string key = "Prestiges";
  std::vector<DictionaryRow> rows;
  t.Prestiges.clear();
  if (!p.ReadDictionarySheet(key, rows)) return;
  for (size_t r = 0; r < rows.size(); ++r) {
    const DictionaryRow& cells = rows[r];
    int32_t prestige = 0;
    if (!p.Cell(key, r, cells, "Prestige", prestige)) continue;  // no (world, prestige) to file it under
    const std::string world = Parser::Value(cells, "World");
    auto& slots = t.Prestiges[{world, prestige}];
    GeneratorSlotDefinition slot;
    // The slot number is the count of slots already filed under the same world and prestige, so
    // row order decides it: the first row gets 0, the next 1.
    slot.Slot = static_cast<int32_t>(slots.size());
    std::vector<std::pair<uint32_t, double>> milestones;
    for (const auto& [column, cell] : cells) {
      if (column == "Id") {
        slot.Id = cell;
      } else if (column == "AutomatingManager") {
        slot.AutomatingManager = cell;
      } else if (column == "AutomatingLevel") {
        p.Cell(key, r, cells, "AutomatingLevel", slot.AutomatingLevel);
      } else if (column == "AutomationCost") {
        double cost = 0;
        // The stored cost is the cell times the currency modifier. An unreadable cost is counted
        // and leaves the default, and the row still makes a slot.
        if (p.Cell(key, r, cells, "AutomationCost", cost)) slot.AutomationCost = cost * GLOBAL_CURRENCY_MODIFIER;
      } else if (column == "Prestige" || column == "World") {
        continue;
      } else {
        uint32_t level = 0;
        // The header itself must be a whole number, as in "25". A column with any other unknown
        // name is logged for each row that has it, and the rest of the row is still read.
        if (!Engine::Fields::ParseText(column, level)) {
          p.Error("Could not parse key " + column);
          continue;
        }
        // A blank cell means no milestone at this level and is not an error, so it has to be
        // skipped before the strict number parse.
        if (Engine::Detail::TrimBlanks(cell).empty()) continue;
        double value = 0;
        if (!Engine::Fields::ParseText(cell, value)) {
          p.Error("Could not parse key " + column + "'s value");
          continue;
        }
        // Multiplying by 1 changes nothing, so no step is stored and the running product below is
        // unaffected.
        if (value == 1.0) continue;
        milestones.emplace_back(level, value);
      }
    }
    // The running product depends on ascending levels, and the columns may come in another order.
    std::stable_sort(milestones.begin(), milestones.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Replaces each multiplier with the product of all up to it. Cells of 2 at level 25, 3 at 50
    // and 2 at 100 become 2, 6 and 12, so the last milestone reached already holds the total.
    double product = 1;
    for (auto& m : milestones) {
      product *= m.second;
      m.second = product;
    }
    slot.Milestone = std::move(milestones);
    slots.push_back(std::move(slot));
  }
}

// Several rows can describe one item, each adding the multipliers of one level. The other fields
// are written again by each row, so for the texts the last row of an id wins. The Type text
// selects which of the three maps receives the item.
void LoadItems(Parser& p, ConfigTables& t) {
  const std::string key = "Managers";
  t.Managers.clear();
  t.Businesses.clear();
  t.Gear.clear();
  t.GearOrder.clear();
  std::vector<DictionaryRow> rows;
  if (!p.ReadDictionarySheet(key, rows)) return;
  for (size_t r = 0; r < rows.size(); ++r) {
    const DictionaryRow& cells = rows[r];
    const std::string id = Parser::Value(cells, "Id");
    const std::string type = Parser::Value(cells, "Type");
    std::map<std::string, ItemDefinition>* target = nullptr;
    if (type == "Manager") target = &t.Managers;
    else if (type == "Business") target = &t.Businesses;
    else if (type == "Gear") target = &t.Gear;
    // An unknown type is only noted in the log; it does not raise the error count.
    if (!target) {
      Engine::Log::Info("Unhandled type: " + type);
      continue;
    }
    // A repeated id gives back the item made by its earlier row. Gear ids are listed at their
    // first row only, which preserves sheet order that the map, sorted by id, does not.
    auto [it, added] = target->try_emplace(id);
    if (added && target == &t.Gear) t.GearOrder.push_back(id);
    ItemDefinition& item = it->second;
    item.Id = id;
    item.World = Parser::Value(cells, "World");
    p.Cell(key, r, cells, "Rarity", item.Rarity);
    p.Cell(key, r, cells, "Type", item.Type);
    item.AffectId = Parser::Value(cells, "AffectId");
    p.Cell(key, r, cells, "UnlockPrestige", item.UnlockPrestige);
    item.DisplayIcon = Parser::Value(cells, "DisplayIcon");
    item.DisplayName = Parser::Value(cells, "DisplayName");
    item.SkinName = Parser::Value(cells, "SkinName");
    item.LinkBackURL = Parser::Value(cells, "LinkBackURL");
    // Blank cells keep the field's default without an error, where a direct call of Cell would
    // count one. A cell with content is still read strictly.
    auto optionalCell = [&](std::string_view column, auto& field) {
      if (!Engine::Detail::TrimBlanks(Parser::Value(cells, column)).empty()) p.Cell(key, r, cells, column, field);
    };
    optionalCell("GearSlot", item.GearSlot);
    optionalCell("GearSex", item.GearSex);
    optionalCell("GearColourable", item.GearColourable);
    optionalCell("GearIsDefault", item.GearIsDefault);

    double startMoney = 0, repeatMoney = 0, startTime = 0, repeatTime = 0;
    int32_t level = 0;
    // The results are joined with &= and not &&, so all five cells are read and each bad one is
    // reported, not just the first.
    bool ok = p.Cell(key, r, cells, "StartMoneyMultiplier", startMoney);
    ok &= p.Cell(key, r, cells, "RepeatMoneyMultiplier", repeatMoney);
    ok &= p.Cell(key, r, cells, "StartTimeMultiplier", startTime);
    ok &= p.Cell(key, r, cells, "RepeatTimeMultiplier", repeatTime);
    ok &= p.Cell(key, r, cells, "Level", level);
    if (!ok) continue;  // a step with an unreadable number would pay out a wrong multiplier
    // The first row of a level wins. A second row for level 10 of the same item is warned about
    // and its multipliers are ignored, though its other fields have been taken above.
    if (item.FindMultipliers(level)) {
      Engine::Log::Warning(fmt::format("Item {} already contains mutliplier {}", id, level));
      continue;
    }
    item.Multipliers.emplace_back(level, ItemMultipliers{startMoney, repeatMoney, startTime, repeatTime});
  }
}

// Steps are appended in row order under world, type and rarity, so the order of the sheet matters.
// The table is not cleared here: the caller has to pass fresh tables, as Config::Load does, or the
// steps would be added twice.
void LoadCosts(Parser& p, ConfigTables& t) {
  const std::string key = "Costs";
  std::vector<DictionaryRow> rows;
  if (!p.ReadDictionarySheet(key, rows)) return;
  for (size_t r = 0; r < rows.size(); ++r) {
    const DictionaryRow& cells = rows[r];
    ItemType type{};
    ::Scripts::Rarity rarity{};
    int32_t cards = 0, cost = 0;
    bool ok = p.Cell(key, r, cells, "Type", type);
    ok &= p.Cell(key, r, cells, "Rarity", rarity);
    ok &= p.Cell(key, r, cells, "CardCost", cards);
    ok &= p.Cell(key, r, cells, "Cost", cost);
    // A step filed under the wrong key or with a wrong price would shift every
    // later rank of its list; leave the row out instead.
    if (!ok) continue;
    t.Costs[{Parser::Value(cells, "World"), type, rarity}].emplace_back(cards, cost);
  }
}

// An empty or unreadable text counts as false and is not reported.
bool TextIsTrue(const std::string& text) {
  bool value = false;
  return Engine::Fields::Detail::ParseBool(text, value) && value;
}

// Events and EventRowOrder must name the same ids, so both are changed together. An id that is in
// neither is no problem.
void RemoveEvent(ConfigTables& t, const std::string& id) {
  t.Events.erase(id);
  std::erase(t.EventRowOrder, id);
}

// The sheet mixes two kinds of row. A row with both times defines an event; another row with an Id
// and no NotificationId is a reward for the event of that Id. An event's row therefore has to come
// before its rewards.
void LoadEvents(Parser& p, ConfigTables& t) {
  std::vector<EventRowConfig> rows;
  p.ReadTypedSheet("Events", rows);
  for (const EventRowConfig& row : rows) {
    if (!row.StartTime.empty() && !row.EndTime.empty()) {
      EventConfig event;
      auto [start, startOk] = Scripts::Orrindale::OrrTime::GetTimeFromString(row.StartTime);
      // A bad time also removes an event that an earlier row defined under the same id. Reward
      // rows that follow then find no event and are left out.
      if (!startOk) {
        p.Error("Failed to parse start time for event: " + row.Id + ", " + row.StartTime +
                "... Removing from event list");
        RemoveEvent(t, row.Id);
        continue;
      }
      auto [end, endOk] = Scripts::Orrindale::OrrTime::GetTimeFromString(row.EndTime);
      if (!endOk) {
        p.Error("Failed to parse end time for event: " + row.Id + ", " + row.EndTime + "... Removing from event list");
        RemoveEvent(t, row.Id);
        continue;
      }
      // A window that never opens, or a weekly one that overlaps the next week's,
      // would make occurrences that cannot be told apart.
      if (end <= start) {
        p.Error("Event " + row.Id + " ends at or before its start (" + row.StartTime + " to " + row.EndTime +
                ")... Removing from event list");
        RemoveEvent(t, row.Id);
        continue;
      }
      // A weekly event may last exactly WeekSeconds; one second more removes it.
      if (row.Weekly && end - start > Scripts::EventRules::WeekSeconds) {
        p.Error("Weekly event " + row.Id + " runs longer than a week (" + row.StartTime + " to " + row.EndTime +
                ")... Removing from event list");
        RemoveEvent(t, row.Id);
        continue;
      }
      event.Start = start;
      event.End = end;
      event.EventName = row.EventName;
      event.Description = row.Description;
      event.Id = row.Id;
      event.SecondaryCurrency = row.SecondaryCurrency;
      event.Weekly = row.Weekly;
      // This test has to come before the assignment, which creates the entry. A repeated id keeps
      // its first place in the order, but the new event replaces the old one together with the
      // rewards gathered so far.
      if (!t.Events.contains(row.Id)) t.EventRowOrder.push_back(row.Id);
      t.Events[row.Id] = std::move(event);
      continue;
    }
    // Notification rows and rows without an Id are passed over without counting an error.
    if (!row.NotificationId.empty() || row.Id.empty()) continue;
    auto it = t.Events.find(row.Id);
    if (it == t.Events.end()) {
      // The same assertion the logging lookup gives.
      (void)Scripts::Orrindale::CollectionExtensions::Get(t.Events, row.Id, "dictionary");
      continue;
    }
    int32_t trophies = 0;
    // Placing rewards need a readable trophy number too, because it becomes the Identifier by
    // which both lists are sorted.
    if (!Engine::Fields::ParseText(row.Trophies, trophies)) {
      p.Error("Could not read trophies from reward row " + row.RewardName);
      continue;
    }
    EventReward reward;
    reward.Identifier = trophies;
    reward.Reward = row.Reward;
    reward.RewardName = row.RewardName;
    reward.RewardRarity = row.RewardRarity;
    reward.ShowInOverview = TextIsTrue(row.ShowInOverview);
    EventConfig& event = it->second;
    // An empty Placing makes a progress reward. Otherwise the text must hold a place that
    // ReadPlacing accepts; that call only checks it, and the text itself is stored.
    if (row.Placing.empty()) {
      event.ProgressRewards.push_back(std::move(reward));
    } else {
      if (!Scripts::EventRules::ReadPlacing(row.Placing)) {
        p.Error("Could not read a place from reward row " + row.RewardName + ": " + row.Placing);
        continue;
      }
      reward.Placing = row.Placing;
      event.PlacingRewards.push_back(std::move(reward));
    }
    // Sorting after each added reward keeps both lists in ascending order of trophies whichever
    // row comes last. The sort is stable, so rewards with equal trophies stay in sheet order.
    auto byIdentifier = [](const EventReward& a, const EventReward& b) { return a.Identifier < b.Identifier; };
    std::stable_sort(event.ProgressRewards.begin(), event.ProgressRewards.end(), byIdentifier);
    std::stable_sort(event.PlacingRewards.begin(), event.PlacingRewards.end(), byIdentifier);
  }
}

}  // namespace

// The cache, the download and the folder reader all go by this list. A key added here has no
// cached text on an existing install, so Config::Initialize finds the cache incomplete and
// downloads all tables again.
const std::vector<std::string>& TitleDataKeys() {
  static const std::vector<std::string> keys = {
      "DailyDeals", "Events",       "GameSettings", "GeneratorSlots", "Leaderboards",      "Managers",
      "Missions",   "Stores",       "Tutorial",     "UpdateConfigs",  "Worlds",            "PrestigeDropRates",
      "ConfigVersion", "Prestiges", "Costs",        "WorldPrestige",  "BundleData",        "SubRewards"};
  return keys;
}

// Versions are compared as whole texts: with "1.4" in the list, "1.4.0" still has to update. With
// Force set and an empty list, every version has to.
bool UpdateRequired(const UpdateConfigs& update, const std::string& appVersion, bool gateApplies) {
  if (!gateApplies || !update.Force) return false;
  return std::find(update.AcceptableVersions.begin(), update.AcceptableVersions.end(), appVersion) ==
         update.AcceptableVersions.end();
}

// Fills the tables in place and reports what went wrong. Sheets that are absent or not lists leave
// their target as it came in, so the caller should pass fresh tables.
ConfigLoadReport LoadConfigTables(ConfigTables& t, const ConfigLoadInput& input) {
  ConfigLoadReport report;
  Parser p(input, report);
  Log::Info(fmt::format("Loading config version {}", input.ConfigVersion));

  // Read first, because the update check below depends on it.
  p.ReadObjectTable("UpdateConfigs", t.UpdateConfigs);
  if (input.YoutubeStats)
    p.ReadValueTable("YoutubeStats", *input.YoutubeStats, t.VidlingStats);
  else
    Log::Warning("The title data has no YoutubeStats; creator statistics are empty");
  p.ReadObjectTable("PrestigeDropRates", t.PrestigeDropRates);
  p.ReadObjectTable("BundleData", t.ConfigBundleData);
  // Bundles are checked straight after reading and before the update check, so unsound ones are
  // gone even when the load stops there.
  report.Errors += RefuseUnsoundBundles(t.ConfigBundleData);

  // From here on an outdated build reads nothing more; its sheets, prestiges, items, costs and
  // events stay as they were passed in.
  if (UpdateRequired(t.UpdateConfigs, input.AppVersion, input.GateApplies)) {
    report.StoppedForUpdate = true;
    return report;
  }

  p.ReadTypedSheet("WorldPrestige", t.WorldPrestige);
  p.ReadTypedSheet("GeneratorSlots", t.GeneratorSlots);
  // Mult and Add are scaled by the modifier rounded to single precision, InitialCost and
  // RevenueBase by the full one. Using one for both would change the low digits wherever a float
  // cannot hold the modifier exactly.
  const float narrowedModifier = static_cast<float>(GLOBAL_CURRENCY_MODIFIER);
  for (auto& row : t.GeneratorSlots) {
    row.InitialCost *= GLOBAL_CURRENCY_MODIFIER;
    row.RevenueBase *= GLOBAL_CURRENCY_MODIFIER;
    row.Mult *= static_cast<double>(narrowedModifier);
    row.Add *= static_cast<double>(narrowedModifier);
  }
  p.ReadTypedSheet("Worlds", t.Worlds);
  p.ReadTypedSheet("Missions", t.Missions);
  p.ReadTypedSheet("Tutorial", t.TutorialSteps);
  p.ReadTypedSheet("DailyDeals", t.DailyDealsDefinitions);
  p.ReadTypedSheet("Leaderboards", t.LeaderboardDefinition);
  p.ReadTypedSheet("SubRewards", t.SubRewards);
  LoadPrestiges(p, t);
  LoadItems(p, t);
  LoadCosts(p, t);
  // Runs once the sheets, prestiges, items and costs are filled, and its count joins the report.
  // Events are read afterwards, so they are still absent from the tables it sees.
  report.Errors += CheckProductionTables(t);
  LoadEvents(p, t);
  return report;
}

// Prestige 7 gives "007" and 1000 stays "1000", since the width is a minimum.
std::string PrestigeDropKey(int prestige) { return fmt::format("{:03d}", prestige); }

}  // namespace Scripts::Configs
