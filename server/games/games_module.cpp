/*
 * Serves the two reward calls of the games screen. Each handler first lets Check find the config
 * tables, the world and the server's own prestige count, then returns the stored reply when the
 * claim was answered before. A new claim is tested against the tables and the player's rows, its
 * reward is worked out, and GrantOpening writes the cards and currencies. The reply is stored
 * last, under the key it was looked up by, so the next repeat finds it. A claim that breaks a rule
 * leaves through Refusal, a failed write through a plain error.
 */
#include "server/games/games_module.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "backend/wire/games_wire.h"
#include "core/items/gacha_opening.h"
#include "core/items/milestone_seed.h"
#include "engine/core/log.h"
#include "engine/fields/json_fields.h"
#include "server/inventory/inventory_module.h"
#include "server/items/idempotency_store.h"
#include "server/items/item_grants.h"
#include "server/items/player_prestige.h"
#include "server/items/server_catalog.h"
#include "server/items/server_tables.h"

namespace Server {

namespace {

namespace Classes = Backend::ItemClasses;
using Tables = Scripts::Configs::ConfigTables;

// Milestones are claimed once each, per run and room: (world, prestige, slot,
// level). Version 1 keyed a claim by the client's seed; those rows name no
// milestone and cannot be carried over.
constexpr const char* kClaimsTableSql =
    "CREATE TABLE milestone_claims ("
    "  player_id TEXT NOT NULL, world_id TEXT NOT NULL, prestige INTEGER NOT NULL, seed INTEGER NOT NULL,"
    "  PRIMARY KEY (player_id, world_id, prestige, seed));";
// The primary key changes, so the table is dropped and made anew. Its five columns together name
// one claim, and a second insert of the same claim fails on them.
constexpr const char* kMilestoneClaimsSql =
    "DROP TABLE milestone_claims;"
    "CREATE TABLE milestone_claims ("
    "  player_id TEXT NOT NULL, world_id TEXT NOT NULL, prestige INTEGER NOT NULL, slot INTEGER NOT NULL,"
    "  level INTEGER NOT NULL, PRIMARY KEY (player_id, world_id, prestige, slot, level));";

// The message is logged before it is moved into the result. The true is the reload flag; the plain
// Error calls below, for failed writes, do not pass it.
FunctionResult Refusal(std::string message) {
  Engine::Log::Warning(message);
  return FunctionResult::Error(std::move(message), true);
}

// The request's world: its own id, else its configuration id.
const Scripts::Configs::WorldConfig* RequestWorld(const Tables& tables, const Backend::DefaultParameters& args) {
  // NonConfigWorldId is tried against all worlds before WorldId is looked at, so it wins when the
  // two name different worlds. An id that is absent, empty or matches nothing falls through to the
  // next one.
  for (const std::optional<std::string>* id : {&args.NonConfigWorldId, &args.WorldId}) {
    if (!*id || (*id)->empty()) continue;
    for (const auto& world : tables.Worlds)
      if (world.Id == **id || world.ConfigId == **id) return &world;
  }
  return nullptr;
}

// What Check found, complete only when it returned no refusal. The world pointer points into
// tables, so the shared_ptr must be held for as long as world, or a row taken from the tables, is
// in use.
struct Checked {
  std::shared_ptr<const Tables> tables;
  const Scripts::Configs::WorldConfig* world = nullptr;
  int prestige = 0;
};

// Reads the request and the world it names; a refusal text otherwise.
template <class Request>
std::optional<std::string> Check(RequestContext& ctx, const Json& args, const char* function, Request& request,
                                 Checked& out) {
  Engine::Fields::ReadContext read;
  read.What = function;
  // The order matters: fields are read only from an object, and RewardId is looked at only once
  // the read has succeeded.
  if (!args.is_object() || !Engine::Fields::FromJson(args, request, read) || request.RewardId.empty())
    return fmt::format("{} needs a RewardId and a Seed", function);
  const PublishedTables& published = ServerTables(ctx.Settings);
  // The tables are those of the version the request names, and the handlers use them to the end,
  // so one claim is not judged by two versions.
  out.tables = published.ForVersion(request.ConfigVersion);
  if (!out.tables)
    return fmt::format("Configuration version {} is not the server's ({})", request.ConfigVersion, published.Live);
  out.world = RequestWorld(*out.tables, request);
  if (!out.world) return fmt::format("{}: no such world", function);
  // The prestige is counted on the server and not taken from the request, since it selects the
  // room rows and is part of the milestone's key and seed.
  const std::optional<int> prestige = PlayerPrestige::Count(ctx, *out.tables, out.world->Id);
  if (!prestige) return "No world " + out.world->Id;
  out.prestige = *prestige;
  return std::nullopt;
}

// Grants an opening's result; the reply the game compares with its prediction.
std::optional<Json> GrantOpening(RequestContext& ctx, const Tables& tables, const Scripts::GachaOpening::OpeningResult& result,
                                 const std::string& source) {
  // No value means that a write failed. Cards added before the failure are not taken back here, so
  // the caller must answer with an error and not with a partial reply.
  const auto catalog = ServerCatalog::For(ctx.Settings);
  Json grants = Json::array();
  for (const auto& [id, count] : result.Items) {
    const Backend::CatalogItem* item = catalog->Find(id);
    // An unknown item, one that is not a card or a count below one is logged and skipped, while
    // the rest is still granted. The grants in the reply can therefore be fewer than the items
    // drawn.
    if (!item || !Classes::IsCard(item->ItemClass) || count <= 0) {
      Engine::Log::Error(fmt::format("{} drew {} x{}, which is not a card: not granted", source, id, count));
      continue;
    }
    auto granted = ItemGrants::AddCards(ctx, *item, count);
    if (!granted) return std::nullopt;
    grants.push_back(std::move(*granted));
  }
  Json currencies = Json::object();
  // This runs even when no currency was drawn. For a new player it deposits the starting balances,
  // and the drawn amounts are added on top.
  if (!InventoryModule::EnsureStartingBalances(ctx)) return std::nullopt;
  for (const auto& [code, amount] : result.Currencies) {
    // The amount enters the reply before the test below, so a currency held by the device is still
    // reported but is not added to the server's balance.
    currencies[code] = amount;
    if (IsDeviceHeldCurrency(&tables, code)) continue;
    if (!ItemGrants::AddCurrency(ctx, code, amount)) return std::nullopt;
  }
  return Json{{"ItemGrantResults", grants}, {"Currencies", currencies}};
}

// Null rows are accepted, so the result of SlotRows can be passed in unchecked. The pointer
// returned points into those rows.
const Scripts::Configs::GeneratorSlotDefinition* FindSlot(
    const std::vector<Scripts::Configs::GeneratorSlotDefinition>* rows, int32_t slot) {
  if (!rows) return nullptr;
  for (const auto& row : *rows)
    if (row.Slot == slot) return &row;
  return nullptr;
}

// The highest level claimed in this run's room, if any.
std::optional<uint32_t> LastClaimedLevel(RequestContext& ctx, const std::string& worldId, int prestige, int32_t slot) {
  auto q = ctx.Db.Prepare(
      "SELECT MAX(level) FROM milestone_claims WHERE player_id = ?1 AND world_id = ?2 AND prestige = ?3 AND slot = ?4");
  q.Bind(1, ctx.PlayerId).Bind(2, worldId).Bind(3, static_cast<int64_t>(prestige)).Bind(4, static_cast<int64_t>(slot));
  // MAX over no rows still yields one row, holding NULL. The null test is what tells "nothing
  // claimed yet" from a claimed level 0.
  if (!q.Step() || q.IsNull(0)) return std::nullopt;
  return static_cast<uint32_t>(q.Int(0));
}

// The device holds the levels, so the server cannot prove that a room reached
// a milestone; it bounds the claims instead: only a milestone level of that
// room's row at the server's prestige, each once per run, and per room in
// increasing order. The seed is the shared milestone seed, never the client's
// choice.
FunctionResult MilestoneReached(RequestContext& ctx, const Json& args) {
  Scripts::MilestoneHitRequest request;
  Checked checked;
  if (auto why = Check(ctx, args, Scripts::MilestoneReachedFunction, request, checked)) return Refusal(*why);
  // Tested on the raw JSON, as both numbers become part of the claim's key: 5 passes, while 5.0,
  // "5" or a missing member is refused.
  for (const char* member : {"Slot", "Level"})
    if (!args.contains(member) || !args[member].is_number_integer())
      return Refusal(fmt::format("{} needs the milestone's Slot and Level", Scripts::MilestoneReachedFunction));
  const auto& world = *checked.world;
  if (world.MilestoneReward.empty() || request.RewardId != world.MilestoneReward)
    return Refusal(fmt::format("{} is not the milestone reward of {}", request.RewardId, world.Id));
  // Built from the id of the world found, so a request that names the world by its configuration
  // id gets the same key. World "w1", prestige 2, slot 3 and level 50 give "w1|2|3|50"; at
  // prestige 3 the same milestone has a new key.
  const std::string key =
      fmt::format("{}|{}|{}|{}", world.Id, checked.prestige, request.Slot, request.Level);
  // A repeat of the same claim gets the first reply and nothing more.
  if (auto stored = Idempotency::StoredReply(ctx, Scripts::MilestoneReachedFunction, key))
    return FunctionResult::Ok(*stored);

  const auto* row = FindSlot(SlotRows(*checked.tables, world, checked.prestige), request.Slot);
  if (!row) return Refusal(fmt::format("Slot {} is no room of {} at prestige {}", request.Slot, world.Id, checked.prestige));
  // The level must match a milestone exactly: with milestones at 25 and 50, level 30 is refused.
  const bool milestone = std::any_of(row->Milestone.begin(), row->Milestone.end(),
                                     [&](const auto& m) { return m.first == request.Level; });
  if (!milestone) return Refusal(fmt::format("Level {} is no milestone of {}", request.Level, row->Id));
  // With 50 claimed last, 25 and 50 are refused and 100 passes, so a milestone that was skipped
  // stays unclaimed for the run. The stored reply has to be looked up before this test, or a
  // repeat of level 50 would be refused instead of answered.
  if (auto last = LastClaimedLevel(ctx, world.Id, checked.prestige, request.Slot); last && request.Level <= *last)
    return Refusal(fmt::format("Level {} of {} comes before the milestone already claimed ({})", request.Level,
                               row->Id, *last));
  const uint32_t seed =
      Scripts::MilestoneSeed(ctx.PlayerId, world.Id, checked.prestige, request.Slot, request.Level);
  if (request.Seed != seed) return Refusal(fmt::format("Seed {} is not the milestone's", request.Seed));
  // This row is what LastClaimedLevel reads for the room's next claim. It is written before the
  // grant, so a claim that cannot be recorded grants nothing.
  auto insert = ctx.Db.Prepare(
      "INSERT INTO milestone_claims (player_id, world_id, prestige, slot, level) VALUES (?1, ?2, ?3, ?4, ?5)");
  if (!insert.Bind(1, ctx.PlayerId).Bind(2, world.Id).Bind(3, static_cast<int64_t>(checked.prestige))
           .Bind(4, static_cast<int64_t>(request.Slot)).Bind(5, static_cast<int64_t>(request.Level)).Run())
    return FunctionResult::Error("Could not record the milestone");

  const PublishedTables& published = ServerTables(ctx.Settings);
  // The owned cards are read before anything is granted, so the draw works from the collection as
  // it stood when the claim came in.
  const auto result = Scripts::GachaOpening::LocalGrantBundleItemToPlayer(
      *checked.tables, published.MainWorldId, request.RewardId, checked.prestige,
      ItemGrants::OwnedCardIds(ctx, *checked.tables), seed);
  auto reply = GrantOpening(ctx, *checked.tables, result, "Milestone reward " + request.RewardId);
  if (!reply) return FunctionResult::Error("Could not grant the milestone reward");
  if (!Idempotency::StoreReply(ctx, Scripts::MilestoneReachedFunction, key, *reply))
    return FunctionResult::Error("Could not record the grant");
  return FunctionResult::Ok(*reply);
}

// The game cards of the world's room `generatorId`.
std::vector<const Scripts::Configs::ItemDefinition*> RoomCards(const Tables& tables,
                                                               const Scripts::Configs::WorldConfig& world,
                                                               const std::string& generatorId) {
  // A card's World is compared with the world's ConfigId, not its Id. The result is empty for a
  // room that has no card, and its pointers point into tables.
  std::vector<const Scripts::Configs::ItemDefinition*> cards;
  for (const auto& [id, card] : tables.Businesses)
    if (card.Type == Scripts::ItemType::Business && card.World == world.ConfigId && card.AffectId == generatorId)
      cards.push_back(&card);
  return cards;
}

// A room's card, granted when the room is first unlocked: a card of a room of
// the request's world (not a card of another world whose room has the same
// game), once per card, and in slot order: every card of the rooms before it
// must be owned already, as rooms open one after the other.
FunctionResult ClaimTimeBoxReward(RequestContext& ctx, const Json& args) {
  // The key for stored replies is the card id alone, without world or prestige, so a claim for the
  // same card in a later run meets the same key.
  Scripts::TimeBoxRewardRequest request;
  Checked checked;
  if (auto why = Check(ctx, args, Scripts::ClaimTimeBoxRewardFunction, request, checked)) return Refusal(*why);
  // Once per card id: a repeat gets the first reply.
  if (auto stored = Idempotency::StoredReply(ctx, Scripts::ClaimTimeBoxRewardFunction, request.RewardId))
    return FunctionResult::Ok(*stored);
  auto business = checked.tables->Businesses.find(request.RewardId);
  const Scripts::Configs::ItemDefinition* card =
      business == checked.tables->Businesses.end() ? nullptr : &business->second;
  if (!card || card->Type != Scripts::ItemType::Business)
    return Refusal(request.RewardId + " is not a game card");
  const auto& world = *checked.world;
  const auto* rows = SlotRows(*checked.tables, world, checked.prestige);
  // Stays null when the world has no rows at this prestige, the card belongs to another world or
  // no row has the card's AffectId. Past the refusal below, rows is therefore known not to be
  // null, which the loop over the earlier rooms relies on.
  const Scripts::Configs::GeneratorSlotDefinition* room = nullptr;
  if (rows && card->World == world.ConfigId)
    for (const auto& row : *rows)
      if (row.Id == card->AffectId) room = &row;
  if (!room) return Refusal(fmt::format("{} is no room of {}", request.RewardId, world.Id));
  const std::set<std::string> owned = ItemGrants::OwnedCardIds(ctx, *checked.tables);
  // A repeated claim was already answered above, so this meets cards that came another way, such
  // as from a milestone draw.
  if (owned.count(request.RewardId)) return Refusal(request.RewardId + " is already owned");
  for (const auto& row : *rows) {
    // Rooms are compared by slot number, not by their place in the list. For a card of slot 3, the
    // cards of the slots below 3 must be owned; an earlier room without a card does not block the
    // claim.
    if (row.Slot >= room->Slot) continue;
    for (const auto* before : RoomCards(*checked.tables, world, row.Id))
      if (!owned.count(before->Id))
        return Refusal(fmt::format("{} comes after the card of {} ({}), which is not owned", request.RewardId,
                                   row.Id, before->Id));
  }
  const auto catalog = ServerCatalog::For(ctx.Settings);
  const Backend::CatalogItem* item = catalog->Find(request.RewardId);
  if (!item) return Refusal("No catalog item " + request.RewardId);

  Scripts::GachaOpening::OpeningResult result;
  // A card id that the catalog lists as a bundle is opened with the request's seed. Otherwise one
  // copy of the card itself is granted and the seed plays no part.
  if (item->ItemClass == Classes::Bundle) {
    const PublishedTables& published = ServerTables(ctx.Settings);
    result = Scripts::GachaOpening::LocalGrantBundleItemToPlayer(*checked.tables, published.MainWorldId,
                                                                 request.RewardId, checked.prestige, owned,
                                                                 request.Seed);
  } else {
    result.Items.Add(request.RewardId, 1);
  }
  auto reply = GrantOpening(ctx, *checked.tables, result, "Room card " + request.RewardId);
  if (!reply) return FunctionResult::Error("Could not grant the card");
  if (!Idempotency::StoreReply(ctx, Scripts::ClaimTimeBoxRewardFunction, request.RewardId, *reply))
    return FunctionResult::Error("Could not record the grant");
  return FunctionResult::Ok(*reply);
}

}  // namespace

// Version 1 has to stay although version 2 replaces its table: version 2 begins with a DROP TABLE
// that fails when the table does not exist.
std::vector<Migration> GamesModule::Migrations() const {
  return {Migration{1, kClaimsTableSql, {}}, Migration{2, kMilestoneClaimsSql, {}}};
}

// The same two constants also name the functions in the idempotency store, so changing one would
// part the stored replies from their claims.
void GamesModule::Register(ModuleRegistry& registry) {
  registry.AddFunction(Scripts::MilestoneReachedFunction, MilestoneReached);
  registry.AddFunction(Scripts::ClaimTimeBoxRewardFunction, ClaimTimeBoxReward);
}

}  // namespace Server
