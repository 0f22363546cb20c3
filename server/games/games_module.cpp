#include "server/games/games_module.h"

#include <algorithm>

#include <fmt/format.h>

#include "backend/wire/games_wire.h"
#include "core/items/gacha_opening.h"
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

constexpr const char* kClaimsTableSql =
    "CREATE TABLE milestone_claims ("
    "  player_id TEXT NOT NULL, world_id TEXT NOT NULL, prestige INTEGER NOT NULL, seed INTEGER NOT NULL,"
    "  PRIMARY KEY (player_id, world_id, prestige, seed));";

FunctionResult Refusal(std::string message) {
  Engine::Log::Warning(message);
  return FunctionResult::Error(std::move(message), true);
}

// The request's world: its own id, else its configuration id.
const Scripts::Configs::WorldConfig* RequestWorld(const Tables& tables, const Backend::DefaultParameters& args) {
  for (const std::optional<std::string>* id : {&args.NonConfigWorldId, &args.WorldId}) {
    if (!*id || (*id)->empty()) continue;
    for (const auto& world : tables.Worlds)
      if (world.Id == **id || world.ConfigId == **id) return &world;
  }
  return nullptr;
}

// The slot rows of the world at this prestige: the last row set at or below it.
const std::vector<Scripts::Configs::GeneratorSlotDefinition>* SlotRows(const Tables& tables,
                                                                        const Scripts::Configs::WorldConfig& world,
                                                                        int prestige) {
  const std::vector<Scripts::Configs::GeneratorSlotDefinition>* best = nullptr;
  int bestPrestige = -1;
  for (const auto& [key, rows] : tables.Prestiges) {
    if (key.first != world.ConfigId && key.first != world.Id) continue;
    if (key.second <= prestige && key.second > bestPrestige) {
      best = &rows;
      bestPrestige = key.second;
    }
  }
  return best;
}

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
  if (!args.is_object() || !Engine::Fields::FromJson(args, request, read) || request.RewardId.empty())
    return fmt::format("{} needs a RewardId and a Seed", function);
  const PublishedTables& published = ServerTables(ctx.Settings);
  out.tables = published.ForVersion(request.ConfigVersion);
  if (!out.tables)
    return fmt::format("Configuration version {} is not the server's ({})", request.ConfigVersion, published.Live);
  out.world = RequestWorld(*out.tables, request);
  if (!out.world) return fmt::format("{}: no such world", function);
  const std::optional<int> prestige = PlayerPrestige::Count(ctx, *out.tables, out.world->Id);
  if (!prestige) return "No world " + out.world->Id;
  out.prestige = *prestige;
  return std::nullopt;
}

// Grants an opening's result; the reply the game compares with its prediction.
std::optional<Json> GrantOpening(RequestContext& ctx, const Tables& tables, const Scripts::GachaOpening::OpeningResult& result,
                                 const std::string& source) {
  const auto catalog = ServerCatalog::For(ctx.Settings);
  Json grants = Json::array();
  for (const auto& [id, count] : result.Items) {
    const Backend::CatalogItem* item = catalog->Find(id);
    if (!item || !Classes::IsCard(item->ItemClass) || count <= 0) {
      Engine::Log::Error(fmt::format("{} drew {} x{}, which is not a card: not granted", source, id, count));
      continue;
    }
    auto granted = ItemGrants::AddCards(ctx, *item, count);
    if (!granted) return std::nullopt;
    grants.push_back(std::move(*granted));
  }
  Json currencies = Json::object();
  if (!InventoryModule::EnsureStartingBalances(ctx)) return std::nullopt;
  for (const auto& [code, amount] : result.Currencies) {
    currencies[code] = amount;
    if (IsDeviceHeldCurrency(&tables, code)) continue;
    if (!ItemGrants::AddCurrency(ctx, code, amount)) return std::nullopt;
  }
  return Json{{"ItemGrantResults", grants}, {"Currencies", currencies}};
}

FunctionResult MilestoneReached(RequestContext& ctx, const Json& args) {
  Scripts::MilestoneHitRequest request;
  Checked checked;
  if (auto why = Check(ctx, args, Scripts::MilestoneReachedFunction, request, checked)) return Refusal(*why);
  const auto& world = *checked.world;
  if (world.MilestoneReward.empty() || request.RewardId != world.MilestoneReward)
    return Refusal(fmt::format("{} is not the milestone reward of {}", request.RewardId, world.Id));
  const std::string key = fmt::format("{}|{}|{}", world.Id, checked.prestige, request.Seed);
  // A repeat of the same claim gets the first reply and nothing more.
  if (auto stored = Idempotency::StoredReply(ctx, Scripts::MilestoneReachedFunction, key))
    return FunctionResult::Ok(*stored);

  const auto* rows = SlotRows(*checked.tables, world, checked.prestige);
  size_t milestones = 0;
  if (rows)
    for (const auto& row : *rows) milestones += row.Milestone.size();
  auto count = ctx.Db.Prepare(
      "SELECT COUNT(*) FROM milestone_claims WHERE player_id = ?1 AND world_id = ?2 AND prestige = ?3");
  count.Bind(1, ctx.PlayerId).Bind(2, world.Id).Bind(3, static_cast<int64_t>(checked.prestige));
  const int64_t claimed = count.Step() ? count.Int(0) : 0;
  if (static_cast<size_t>(claimed) >= milestones)
    return Refusal(fmt::format("All {} milestones of {} at prestige {} were claimed", milestones, world.Id,
                               checked.prestige));
  auto insert = ctx.Db.Prepare(
      "INSERT INTO milestone_claims (player_id, world_id, prestige, seed) VALUES (?1, ?2, ?3, ?4)");
  if (!insert.Bind(1, ctx.PlayerId).Bind(2, world.Id).Bind(3, static_cast<int64_t>(checked.prestige))
           .Bind(4, static_cast<int64_t>(request.Seed)).Run())
    return FunctionResult::Error("Could not record the milestone");

  const PublishedTables& published = ServerTables(ctx.Settings);
  const auto result = Scripts::GachaOpening::LocalGrantBundleItemToPlayer(
      *checked.tables, published.MainWorldId, request.RewardId, checked.prestige,
      ItemGrants::OwnedCardIds(ctx, *checked.tables), request.Seed);
  auto reply = GrantOpening(ctx, *checked.tables, result, "Milestone reward " + request.RewardId);
  if (!reply) return FunctionResult::Error("Could not grant the milestone reward");
  if (!Idempotency::StoreReply(ctx, Scripts::MilestoneReachedFunction, key, *reply))
    return FunctionResult::Error("Could not record the grant");
  return FunctionResult::Ok(*reply);
}

FunctionResult ClaimTimeBoxReward(RequestContext& ctx, const Json& args) {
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
  const auto* rows = SlotRows(*checked.tables, *checked.world, checked.prestige);
  const bool inWorld = rows && std::any_of(rows->begin(), rows->end(), [&](const auto& row) {
                         return row.Id == card->AffectId;
                       });
  if (!inWorld) return Refusal(fmt::format("{} is no room of {}", request.RewardId, checked.world->Id));
  if (ItemGrants::OwnedCardIds(ctx, *checked.tables).count(request.RewardId))
    return Refusal(request.RewardId + " is already owned");
  const auto catalog = ServerCatalog::For(ctx.Settings);
  const Backend::CatalogItem* item = catalog->Find(request.RewardId);
  if (!item) return Refusal("No catalog item " + request.RewardId);

  Scripts::GachaOpening::OpeningResult result;
  if (item->ItemClass == Classes::Bundle) {
    const PublishedTables& published = ServerTables(ctx.Settings);
    result = Scripts::GachaOpening::LocalGrantBundleItemToPlayer(*checked.tables, published.MainWorldId,
                                                                 request.RewardId, checked.prestige,
                                                                 ItemGrants::OwnedCardIds(ctx, *checked.tables),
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

std::vector<Migration> GamesModule::Migrations() const { return {Migration{1, kClaimsTableSql, {}}}; }

void GamesModule::Register(ModuleRegistry& registry) {
  registry.AddFunction(Scripts::MilestoneReachedFunction, MilestoneReached);
  registry.AddFunction(Scripts::ClaimTimeBoxRewardFunction, ClaimTimeBoxReward);
}

}  // namespace Server
