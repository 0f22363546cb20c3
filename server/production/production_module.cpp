#include "server/production/production_module.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "backend/wire/production_wire.h"
#include "core/items/welcome_back_price.h"
#include "engine/core/log.h"
#include "engine/fields/json_fields.h"
#include "server/core/player_contacts.h"
#include "server/items/idempotency_store.h"
#include "server/production/server_tables.h"
#include "server/production/vidling_functions.h"

namespace Server {

namespace {

using Engine::Sql::Database;
using Production::Refuse;

constexpr const char* IdleEarningsFunction = "IdleEarnings";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool IdleEarnings(RequestContext& ctx, const Scripts::IdleEarningsRequest& args, Scripts::IdleEarningsResult& reply,
                  FunctionResult& result) {
  const auto tables = Production::Tables(ctx.Settings);
  const auto settings = Production::Settings(ctx.Settings);
  const Scripts::Configs::WorldConfig* world = Production::RequestWorld(*tables, args);
  if (!world) return Refuse(result, "Unknown world");

  std::string currency = settings->IdleEarningsCurrency.value_or("secondary");
  if (Lower(currency) == "secondary") currency = world->SecondaryCurrency;
  if (currency.empty() || Production::DeviceHeldCurrency(*tables, currency))
    return Refuse(result, "The welcome-back price is not in a currency the server holds");

  // This call is a contact too: an absence that ended just now is seen first.
  if (!PlayerContacts::Record(ctx.Db, ctx.PlayerId, ctx.NowMs)) return Refuse(result, "Could not record the contact");
  const std::optional<PlayerContacts::Absence> absence = PlayerContacts::Latest(ctx.Db, ctx.PlayerId);
  if (!absence) return Refuse(result, "The server saw no absence to pay for");

  // One payment per absence: its start names it.
  const std::string key = std::to_string(absence->StartMs);
  if (auto stored = Idempotency::StoredReply(ctx, IdleEarningsFunction, key)) {
    Engine::Fields::ReadContext read;
    Engine::Fields::FromJson(*stored, reply, read);
    return true;
  }
  const int64_t price = Scripts::ItemRules::WelcomeBackPrice(*settings, absence->Seconds());
  if (price != args.Amount)
    Engine::Log::Debug(fmt::format("Welcome-back price {} for {:.0f} s away; the device showed {}", price,
                                   absence->Seconds(), args.Amount));
  if (!Production::AddCurrency(ctx, currency, -price)) return Refuse(result, "Not enough " + currency);
  reply.Amount = static_cast<uint32_t>(price);
  if (!Idempotency::StoreReply(ctx, IdleEarningsFunction, key, Engine::Fields::ToJson(reply)))
    return Refuse(result, "Could not record the claim");
  return true;
}

bool OfferwallClaim(RequestContext& ctx, const Scripts::OfferwallRequest& args, Scripts::OfferwallClaimResult& reply,
                    FunctionResult& result) {
  if (args.NewCredits <= 0) return Refuse(result, "NewCredits must be above 0");
  auto q = ctx.Db.Prepare("SELECT credited, claimed FROM production_offerwall WHERE player_id = ?1");
  q.Bind(1, ctx.PlayerId);
  int64_t credited = 0;
  int64_t claimed = 0;
  if (q.Step()) {
    credited = q.Int(0);
    claimed = q.Int(1);
  }
  const int64_t grant = std::min<int64_t>(args.NewCredits, credited - claimed);
  if (grant <= 0) return Refuse(result, "No offerwall credits to claim");
  auto update = ctx.Db.Prepare(
      "INSERT INTO production_offerwall (player_id, credited, claimed) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (player_id) DO UPDATE SET claimed = excluded.claimed");
  if (!update.Bind(1, ctx.PlayerId).Bind(2, credited).Bind(3, claimed + grant).Run())
    return Refuse(result, "Could not record the claim");
  if (!Production::AddCurrency(ctx, ProductionModule::OfferwallCurrency, grant))
    return Refuse(result, "Could not grant the credits");
  reply.Granted = static_cast<int32_t>(grant);
  reply.TotalClaimed = static_cast<int32_t>(claimed + grant);
  return true;
}

}  // namespace

std::vector<Migration> ProductionModule::Migrations() const {
  return {Migration{1,
                    "CREATE TABLE production_idle_claims ("
                    "  player_id TEXT NOT NULL, away_start REAL NOT NULL, amount INTEGER NOT NULL,"
                    "  PRIMARY KEY (player_id, away_start));"
                    "CREATE TABLE production_offerwall ("
                    "  player_id TEXT PRIMARY KEY NOT NULL, credited INTEGER NOT NULL, claimed INTEGER NOT NULL);",
                    {}},
          // Welcome-back claims are keyed by the server's own absences now (granted_replies).
          Migration{2, "DROP TABLE production_idle_claims;", {}}};
}

bool ProductionModule::CreditOfferwall(Database& db, const std::string& playerId, int64_t totalCredited) {
  auto q = db.Prepare(
      "INSERT INTO production_offerwall (player_id, credited, claimed) VALUES (?1, ?2, 0) "
      "ON CONFLICT (player_id) DO UPDATE SET credited = MAX(credited, excluded.credited)");
  return q.Bind(1, playerId).Bind(2, totalCredited).Run();
}

void ProductionModule::Register(ModuleRegistry& registry) {
  registry.AddTypedFunction<Scripts::IdleEarningsRequest, Scripts::IdleEarningsResult>("IdleEarnings", IdleEarnings);
  registry.AddTypedFunction<Scripts::OfferwallRequest, Scripts::OfferwallClaimResult>("OfferwallClaim",
                                                                                      OfferwallClaim);
  Vidlings::Register(registry);
}

}  // namespace Server
