#include "server/run/run_module.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "backend/rules/run_rules.h"
#include "backend/wire/run_wire.h"
#include "engine/core/log.h"
#include "engine/fields/json_fields.h"
#include "server/items/idempotency_store.h"
#include "server/items/player_prestige.h"
#include "server/items/server_tables.h"
#include "server/run/player_bucket.h"
#include "server/run/run_grant.h"
#include "server/run/views_bound.h"

namespace Server {
namespace {

using Backend::MissionCompleteRequest;
using Backend::PrestigeRequest;
using Backend::RunGrantResponse;
using Engine::Sql::Database;
using Scripts::Configs::ConfigTables;

constexpr const char* SubscriberCurrency = "SU";
constexpr const char* MissionFunction = "CompleteAndCollectMission";
constexpr const char* PrestigeFunction = "Prestige";

// The published tables the request's configuration version names (the live
// ones for a version the server does not publish).
std::shared_ptr<const ConfigTables> Tables(const ServerSettings& settings, int version) {
  const PublishedTables& published = ServerTables(settings);
  auto tables = published.ForVersion(version);
  if (!tables) tables = published.LiveTables;
  if (!tables) tables = std::make_shared<const ConfigTables>();
  return tables;
}

const Scripts::Configs::WorldConfig* FindWorld(const ConfigTables& tables, const std::string& worldId) {
  for (const auto& w : tables.Worlds)
    if (w.Id == worldId) return &w;
  return nullptr;
}

// The last row of the world with Prestige <= count, as the game picks it.
const Scripts::Configs::WorldPrestigeConfigs* PrestigeRow(const ConfigTables& tables, const std::string& configId,
                                                          int count) {
  const Scripts::Configs::WorldPrestigeConfigs* found = nullptr;
  for (const auto& row : tables.WorldPrestige)
    if (row.WorldId == configId && row.Prestige <= count) found = &row;
  return found;
}

int ReadCount(Database& db, const std::string& playerId, const std::string& worldId) {
  auto q = db.Prepare("SELECT prestige FROM run_state WHERE player_id = ?1 AND world_id = ?2");
  q.Bind(1, playerId).Bind(2, worldId);
  return q.Step() ? static_cast<int>(q.Int(0)) : 0;
}

int CollectedCount(Database& db, const std::string& playerId, const std::string& worldId, int prestige) {
  auto q = db.Prepare(
      "SELECT COUNT(*) FROM run_missions WHERE player_id = ?1 AND world_id = ?2 AND prestige = ?3");
  q.Bind(1, playerId).Bind(2, worldId).Bind(3, static_cast<int64_t>(prestige));
  return q.Step() ? static_cast<int>(q.Int(0)) : 0;
}

// Replies are kept in the shared idempotency store, keyed by the world and
// the one grant the request may cause.
std::optional<RunGrantResponse> StoredReply(RequestContext& ctx, const char* function, const std::string& key) {
  auto json = Idempotency::StoredReply(ctx, function, key);
  if (!json) return std::nullopt;
  RunGrantResponse reply;
  Engine::Fields::ReadContext read;
  read.What = "stored run reply";
  Engine::Fields::FromJson(*json, reply, read);
  if (read.Errors > 0) return std::nullopt;
  reply.Replayed = true;
  return reply;
}

bool StoreReply(RequestContext& ctx, const char* function, const std::string& key, const RunGrantResponse& reply) {
  return Idempotency::StoreReply(ctx, function, key, Engine::Fields::ToJson(reply));
}

// A world reuses its last prestige row's goals on every later count, so the
// count is part of a collection's key.
std::string MissionKey(const std::string& worldId, int prestige, const std::string& missionId) {
  return worldId + "/" + std::to_string(prestige) + "/" + missionId;
}
std::string PrestigeKey(const std::string& worldId, int countBefore) {
  return worldId + "/" + std::to_string(countBefore);
}

// The world the request names, known to the configuration; refusal text
// otherwise. The game sends the world's own id as NonConfigWorldId and its
// configuration id as WorldId; the run is kept under the world's own id (as
// the game keys its counts) and the rows come from that world's ConfigId.
const Scripts::Configs::WorldConfig* RequestWorld(const ConfigTables& tables, const Backend::DefaultParameters& args,
                                                  std::string& error) {
  const std::optional<std::string>& id =
      args.NonConfigWorldId && !args.NonConfigWorldId->empty() ? args.NonConfigWorldId : args.WorldId;
  if (!id || id->empty()) {
    error = "Missing WorldId";
    return nullptr;
  }
  const auto* world = FindWorld(tables, *id);
  if (!world) error = "Unknown world " + *id;
  return world;
}

bool Refuse(FunctionResult& result, std::string message, bool reload = false) {
  Engine::Log::Warning("Run request refused: " + message);
  result = FunctionResult::Error(std::move(message), reload);
  return false;
}

bool CompleteAndCollect(RequestContext& ctx, const MissionCompleteRequest& args, RunGrantResponse& reply,
                        FunctionResult& result) {
  const auto tables = Tables(ctx.Settings, args.ConfigVersion);
  std::string error;
  const auto* world = RequestWorld(*tables, args, error);
  if (!world) return Refuse(result, error);
  if (args.MissionId.empty()) return Refuse(result, "Missing MissionId");
  const std::string& worldId = world->Id;

  const int count = ReadCount(ctx.Db, ctx.PlayerId, worldId);
  // A repeat (a lost reply sent again) answers what was granted then. A
  // repeat from a run the server has already prestiged out of (the game was
  // killed before it saved the prestige) names that run's count; trusting
  // the stated count is safe here because a stored reply grants nothing.
  for (int run : {args.Prestige, count}) {
    if (run < 0 || run > count) continue;
    if (auto stored = StoredReply(ctx, MissionFunction, MissionKey(worldId, run, args.MissionId))) {
      reply = *stored;
      return true;
    }
  }

  const auto* row = PrestigeRow(*tables, world->ConfigId, count);
  if (!row) return Refuse(result, "The world has no prestige configuration");
  const Scripts::Configs::MissionConfig* mission = nullptr;
  bool known = false;
  for (const auto& m : tables->Missions) {
    if (m.Id != args.MissionId) continue;
    known = true;
    if (m.World == world->ConfigId && m.Prestige == row->Prestige) mission = &m;
  }
  if (!known) return Refuse(result, "Unknown mission " + args.MissionId);
  if (!mission) return Refuse(result, "Mission " + args.MissionId + " is not part of this world's current prestige");
  // A test bucket's goals are offered only to the players the server put in
  // that bucket; the bucket the request states is the client's.
  if (!mission->AlwaysAdd && mission->Bucket != PlayerBucket::Of(ctx))
    return Refuse(result, fmt::format("Mission {} belongs to another test bucket", mission->Id));

  // The server cannot watch the run, so it checks only what the row fixes:
  // the progress must reach the row's amount. An EarnSoftCurrency goal's
  // target is worked out on the device, so there only a sane number is asked.
  if (!std::isfinite(args.MissionProgress) || args.MissionProgress < 0)
    return Refuse(result, "Mission progress is not a valid number");
  if (mission->MissionType != Scripts::Configs::MissionType::EarnSoftCurrency &&
      args.MissionProgress < mission->AmountRequired)
    return Refuse(result, fmt::format("Mission {} is not finished ({} of {})", mission->Id, args.MissionProgress,
                                      mission->AmountRequired));

  const uint32_t seed = Scripts::RunRules::MissionSeed(count, mission->Id, ctx.PlayerId);
  if (!RunGrant::OpenAndGrant(ctx, *tables, ServerTables(ctx.Settings).MainWorldId, mission->RewardId, count, seed,
                              reply, error))
    return Refuse(result, error);

  auto collect = ctx.Db.Prepare(
      "INSERT INTO run_missions (player_id, world_id, prestige, mission_id) VALUES (?1, ?2, ?3, ?4)");
  if (!collect.Bind(1, ctx.PlayerId).Bind(2, worldId).Bind(3, static_cast<int64_t>(count)).Bind(4, mission->Id).Run())
    return Refuse(result, "Could not record the mission");
  reply.PrestigeCount = count;
  reply.CollectedMissions = CollectedCount(ctx.Db, ctx.PlayerId, worldId, count);
  if (!StoreReply(ctx, MissionFunction, MissionKey(worldId, count, mission->Id), reply))
    return Refuse(result, "Could not record the mission");
  return true;
}

// When the world's current run began, by the server's clock: its last
// prestige, else the account's creation (which also stands in for a run
// counted before the server kept its start).
int64_t RunStartMs(RequestContext& ctx, const std::string& worldId) {
  auto run = ctx.Db.Prepare("SELECT started_ms FROM run_state WHERE player_id = ?1 AND world_id = ?2");
  run.Bind(1, ctx.PlayerId).Bind(2, worldId);
  if (run.Step() && !run.IsNull(0)) return run.Int(0);
  auto account = ctx.Db.Prepare("SELECT created_ms FROM players WHERE id = ?1");
  account.Bind(1, ctx.PlayerId);
  if (account.Step() && !account.IsNull(0)) return account.Int(0);
  return ctx.NowMs;
}

// Every refusal of a prestige asks the game to reload: the game has already
// reset the world on the device, and only a reload brings back the run the
// server still holds.
bool DoPrestige(RequestContext& ctx, const PrestigeRequest& args, RunGrantResponse& reply, FunctionResult& result) {
  const auto tables = Tables(ctx.Settings, args.ConfigVersion);
  std::string error;
  const auto* world = RequestWorld(*tables, args, error);
  if (!world) return Refuse(result, error, true);
  const std::string& worldId = world->Id;
  if (!std::isfinite(args.TotalViews) || args.TotalViews < 0)
    return Refuse(result, "TotalViews must be a finite number of at least 0", true);

  // Replies are kept under (world, count before); the seed names that count.
  const int32_t seededCount = static_cast<int32_t>(args.Seed - Scripts::RunRules::PrestigeSeed(0, ctx.PlayerId));
  if (auto stored = StoredReply(ctx, PrestigeFunction, PrestigeKey(worldId, seededCount))) {
    reply = *stored;
    return true;
  }

  const int before = ReadCount(ctx.Db, ctx.PlayerId, worldId);
  if (args.Seed != Scripts::RunRules::PrestigeSeed(before, ctx.PlayerId))
    return Refuse(result, "The prestige seed does not match the server's", true);
  const auto* row = PrestigeRow(*tables, world->ConfigId, before);
  if (!row) return Refuse(result, "The world has no prestige configuration", true);
  const int collected = CollectedCount(ctx.Db, ctx.PlayerId, worldId, before);
  if (collected < row->PrestigeCost)
    return Refuse(result, fmt::format("Not enough missions collected to prestige ({} of {})", collected,
                                      row->PrestigeCost), true);
  // The views are the device's: counted up to what the run can have earned.
  const double mostViews = ViewsBound::MostViews(
      *tables, *world, before, ViewsBound::PayableSeconds(static_cast<double>(ctx.NowMs - RunStartMs(ctx, worldId)) / 1000));
  if (args.TotalViews > mostViews)
    Engine::Log::Warning(fmt::format("Prestige of {}: TotalViews {} is more than the run can have earned ({}); counted as {}",
                                     worldId, args.TotalViews, mostViews, mostViews));
  const auto subs =
      Scripts::RunRules::SubscribersForViews(std::min(args.TotalViews, mostViews), row->SubModifier, row->MinSubs);
  if (!subs) return Refuse(result, "The subscribers for this prestige cannot be worked out", true);

  // The reward is the one of the row the prestige reaches.
  const int after = before + 1;
  const auto* next = PrestigeRow(*tables, world->ConfigId, after);
  if (!RunGrant::OpenAndGrant(ctx, *tables, ServerTables(ctx.Settings).MainWorldId,
                              next ? next->PrestigeReward : std::string(), before, args.Seed, reply, error))
    return Refuse(result, error, true);
  if (*subs > 0 && !RunGrant::DepositCurrency(ctx, SubscriberCurrency, *subs))
    return Refuse(result, "Could not deposit the subscribers", true);
  auto raise = ctx.Db.Prepare(
      "INSERT INTO run_state (player_id, world_id, prestige, started_ms) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT(player_id, world_id) DO UPDATE SET prestige = excluded.prestige, started_ms = excluded.started_ms");
  if (!raise.Bind(1, ctx.PlayerId).Bind(2, worldId).Bind(3, static_cast<int64_t>(after)).Bind(4, ctx.NowMs).Run() ||
      !PlayerPrestige::Set(ctx, worldId, after))  // bundles open at the server's count from now on
    return Refuse(result, "Could not record the prestige", true);
  reply.PrestigeCount = after;
  reply.CollectedMissions = 0;  // a new run starts
  reply.Subscribers = *subs;
  if (!StoreReply(ctx, PrestigeFunction, PrestigeKey(worldId, before), reply))
    return Refuse(result, "Could not record the prestige", true);
  return true;
}

}  // namespace

std::vector<Migration> RunModule::Migrations() const {
  return {Migration{1,
                    "CREATE TABLE run_state ("
                    "  player_id TEXT NOT NULL, world_id TEXT NOT NULL, prestige INTEGER NOT NULL,"
                    "  PRIMARY KEY (player_id, world_id));"
                    "CREATE TABLE run_missions ("
                    "  player_id TEXT NOT NULL, world_id TEXT NOT NULL, prestige INTEGER NOT NULL,"
                    "  mission_id TEXT NOT NULL, PRIMARY KEY (player_id, world_id, prestige, mission_id));",
                    {}},
          Migration{2, std::string("ALTER TABLE run_state ADD COLUMN started_ms INTEGER;") + PlayerBucket::CreateTableSql,
                    {}}};
}

std::optional<int> RunModule::PrestigeCount(Database& db, const std::string& playerId, const std::string& worldId) {
  auto q = db.Prepare("SELECT prestige FROM run_state WHERE player_id = ?1 AND world_id = ?2");
  q.Bind(1, playerId).Bind(2, worldId);
  if (q.Step()) return static_cast<int>(q.Int(0));
  if (q.Failed()) return std::nullopt;
  return 0;
}

std::optional<int> RunModule::HighestPrestigeCount(Database& db, const std::string& playerId) {
  auto q = db.Prepare("SELECT COALESCE(MAX(prestige), 0) FROM run_state WHERE player_id = ?1");
  q.Bind(1, playerId);
  if (q.Step()) return static_cast<int>(q.Int(0));
  return std::nullopt;
}

namespace {

// Reads the arguments, refusing a missing or non-numeric number: JSON has no
// NaN or infinity (they travel as null), and a reader that kept its default
// would take them for 0.
template <class Args>
FunctionResult Typed(const Json& json, std::initializer_list<std::pair<const char*, const char*>> numbers,
                     bool reload, bool (*handler)(RequestContext&, const Args&, RunGrantResponse&, FunctionResult&),
                     RequestContext& ctx) {
  for (const auto& [name, error] : numbers)
    if (!json.is_object() || !json.contains(name) || !json[name].is_number()) {
      Engine::Log::Warning(std::string("Run request refused: ") + error);
      return FunctionResult::Error(error, reload);
    }
  Args args;
  Engine::Fields::ReadContext read;
  read.What = "server function arguments";
  Engine::Fields::FromJson(json, args, read);
  if (read.Errors > 0) return FunctionResult::Error("Invalid arguments", reload);
  RunGrantResponse reply;
  FunctionResult result;
  if (!handler(ctx, args, reply, result)) {
    if (result.Success) result = FunctionResult::Error("Request failed", reload);
    return result;
  }
  result.Payload = Engine::Fields::ToJson(reply);
  return result;
}

}  // namespace

void RunModule::Register(ModuleRegistry& registry) {
  registry.AddFunction("CompleteAndCollectMission", [](RequestContext& ctx, const Json& args) {
    return Typed<MissionCompleteRequest>(args, {{"MissionProgress", "Mission progress is not a valid number"}}, false,
                                         CompleteAndCollect, ctx);
  });
  registry.AddFunction("Prestige", [](RequestContext& ctx, const Json& args) {
    return Typed<PrestigeRequest>(args,
                                  {{"Seed", "The prestige seed is missing"},
                                   {"TotalViews", "TotalViews must be a finite number of at least 0"}},
                                  true, DoPrestige, ctx);
  });
}

}  // namespace Server
