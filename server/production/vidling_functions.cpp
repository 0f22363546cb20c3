#include "server/production/vidling_functions.h"

#include <fmt/format.h>

#include "engine/fields/json_fields.h"

#include "backend/wire/purchase_manager_wire.h"
#include "backend/wire/rank_up_wire.h"
#include "core/items/card_price.h"
#include "core/items/item_rules.h"
#include "server/items/idempotency_store.h"
#include "server/items/item_grants.h"
#include "server/items/server_tables.h"
#include "server/production/server_tables.h"

namespace Server::Vidlings {

namespace {

using Production::Refuse;
using Scripts::Configs::ConfigTables;
using Scripts::Configs::ItemDefinition;

const ItemDefinition* FindDefinition(const ConfigTables& tables, const std::string& id) {
  for (const auto* table : {&tables.Managers, &tables.Businesses, &tables.Gear}) {
    auto it = table->find(id);
    if (it != table->end()) return &it->second;
  }
  return nullptr;
}

// The player's one stack of a card, with its stored rank and cards.
struct Stack {
  std::string InstanceId;
  int64_t ItemCount = 0;
  int32_t Rank = 0;
  Json Custom = Json::object();
};

std::optional<Stack> FindStack(RequestContext& ctx, const std::string& itemId, std::string& error) {
  auto q = ctx.Db.Prepare(
      "SELECT instance_id, remaining_uses, custom_data FROM inventory_items WHERE player_id = ?1 AND item_id = ?2 "
      "ORDER BY rowid LIMIT 1");
  q.Bind(1, ctx.PlayerId).Bind(2, itemId);
  if (!q.Step()) {
    error = itemId + " is not owned";
    return std::nullopt;
  }
  Stack s;
  s.InstanceId = q.Text(0);
  s.ItemCount = q.IsNull(1) ? 1 : q.Int(1);
  if (!q.IsNull(2)) {
    Json custom = Json::parse(q.Text(2), nullptr, false);
    if (custom.is_object()) s.Custom = custom;
  }
  const Json& rank = s.Custom.contains("Rank") ? s.Custom["Rank"] : Json();
  if (rank.is_number_integer()) {
    s.Rank = rank.get<int32_t>();
  } else if (rank.is_string()) {
    const std::string& text = rank.get_ref<const std::string&>();
    try {
      size_t used = 0;
      s.Rank = std::stoi(text, &used);
      if (used != text.size()) throw std::invalid_argument("rank");
    } catch (...) {
      error = "The stored rank of " + itemId + " is unreadable";
      return std::nullopt;
    }
  }
  if (s.Rank < 0) {
    error = "The stored rank of " + itemId + " is negative";
    return std::nullopt;
  }
  return s;
}

bool WriteStack(RequestContext& ctx, const Stack& s) {
  auto q = ctx.Db.Prepare("UPDATE inventory_items SET remaining_uses = ?1, custom_data = ?2 WHERE instance_id = ?3");
  return q.Bind(1, s.ItemCount).Bind(2, s.Custom.dump()).Bind(3, s.InstanceId).Run();
}

struct Context {
  std::shared_ptr<const ConfigTables> Tables;
  const Scripts::Configs::WorldConfig* World = nullptr;
  const ItemDefinition* Definition = nullptr;
  Stack Owned;
};

// The request's tables, world, item (of that world, gear excepted) and owned stack.
bool Resolve(RequestContext& ctx, const Backend::DefaultParameters& args, const std::string& itemId, Context& out,
             FunctionResult& result) {
  out.Tables = ServerTables(ctx.Settings).ForVersion(args.ConfigVersion);
  if (!out.Tables) return Refuse(result, fmt::format("Configuration version {} is not served", args.ConfigVersion));
  out.World = Production::RequestWorld(*out.Tables, args);
  if (!out.World) return Refuse(result, "Unknown world");
  if (itemId.empty()) return Refuse(result, "Missing ManagerId");
  out.Definition = FindDefinition(*out.Tables, itemId);
  if (!out.Definition) return Refuse(result, "Unknown item " + itemId);
  if (out.Definition->Type != Scripts::ItemType::Gear && out.Definition->World != out.World->ConfigId)
    return Refuse(result, itemId + " belongs to another world");
  std::string error;
  auto stack = FindStack(ctx, itemId, error);
  if (!stack) return Refuse(result, error);
  out.Owned = *stack;
  return true;
}

// What names one rank-up: the item and the rank it left.
std::string RankUpKey(const std::string& itemId, int32_t fromRank) { return fmt::format("{}:{}", itemId, fromRank); }

bool RankUp(RequestContext& ctx, const Scripts::ManagerRankUpRequest& args, Scripts::ManagerRankUpResult& reply,
            FunctionResult& result) {
  Context c;
  if (!Resolve(ctx, args, args.ManagerId, c, result)) return false;
  if (args.FromRank < 0) return Refuse(result, "FromRank must name the rank ranked up from");
  const std::string key = RankUpKey(args.ManagerId, args.FromRank);
  if (auto stored = Idempotency::StoredReply(ctx, Scripts::RankUpManagerFunction, key)) {
    // Already ranked up from there: the first answer, nothing taken again.
    Engine::Fields::ReadContext read;
    Engine::Fields::FromJson(*stored, reply, read);
    return true;
  }
  if (args.FromRank != c.Owned.Rank)
    return Refuse(result, fmt::format("{} is at rank {}, not {}", args.ManagerId, c.Owned.Rank, args.FromRank));
  const auto cost = Scripts::ItemRules::RankCosts(*c.Tables, c.World->ConfigId, c.Definition->Type,
                                                  c.Definition->Rarity, c.Owned.Rank);
  if (!cost) return Refuse(result, args.ManagerId + " is at its highest rank");
  const auto [cards, price] = *cost;
  if (c.Owned.ItemCount - 1 < cards)
    return Refuse(result, fmt::format("{} has {} spare cards, needs {}", args.ManagerId, c.Owned.ItemCount - 1, cards));
  if (!ItemGrants::Debit(ctx, c.World->SecondaryCurrency, price))
    return Refuse(result, "Not enough " + c.World->SecondaryCurrency);
  c.Owned.ItemCount -= cards;
  c.Owned.Rank += 1;
  c.Owned.Custom["Rank"] = std::to_string(c.Owned.Rank);
  if (!WriteStack(ctx, c.Owned)) return Refuse(result, "Could not store the rank");
  reply.Rank = c.Owned.Rank;
  reply.ItemCount = static_cast<int32_t>(c.Owned.ItemCount);
  // The rank, the debit and the repeat guard commit together or not at all.
  if (!Idempotency::StoreReply(ctx, Scripts::RankUpManagerFunction, key, Engine::Fields::ToJson(reply)))
    return Refuse(result, "Could not record the rank-up");
  return true;
}

// What names one purchase: the item, the server's rank of it, the cards the
// device held before buying and the count bought. The same request sent again
// carries the same cards-before and gets the first reply back; buying again
// starts from the larger stack, so it is a purchase of its own.
std::string PurchaseKey(const std::string& itemId, int32_t rank, int64_t cardsBefore, int32_t count) {
  return fmt::format("{}:{}:{}:{}", itemId, rank, cardsBefore, count);
}

bool PurchaseManager(RequestContext& ctx, const Scripts::PurchaseManagerRequest& args,
                     Scripts::PurchaseManagerResponse&, FunctionResult& result) {
  Context c;
  if (!Resolve(ctx, args, args.ManagerId, c, result)) return false;
  if (args.CardsBefore < 1) return Refuse(result, "CardsBefore must name the cards held before the purchase");
  const std::string key = PurchaseKey(args.ManagerId, c.Owned.Rank, args.CardsBefore, args.Count);
  if (Idempotency::StoredReply(ctx, Scripts::PurchaseManagerFunction, key))
    return true;  // already bought: nothing is taken or granted again
  const auto cost = Scripts::ItemRules::RankCosts(*c.Tables, c.World->ConfigId, c.Definition->Type,
                                                  c.Definition->Rarity, c.Owned.Rank);
  const int64_t missing = cost ? cost->first - (c.Owned.ItemCount - 1) : 0;
  if (args.Count < 1 || args.Count > missing)
    return Refuse(result, fmt::format("Count {} is not within the {} cards missing", args.Count, std::max<int64_t>(missing, 0)));
  const auto settings = Production::Settings(ctx.Settings);
  // Priced by the item's own rarity; the request's Rarity is not trusted.
  const auto price = Scripts::ItemRules::CardPrice(*settings, c.Definition->Rarity);
  // Nothing is free: a card without a positive price is not for sale.
  if (!price) return Refuse(result, args.ManagerId + " cards are not for sale");
  const int64_t total = *price * args.Count;
  // Debit, grant and the repeat guard commit together or not at all.
  if (!ItemGrants::Debit(ctx, settings->BuyManagerCardCurrency, total))
    return Refuse(result, "Not enough " + settings->BuyManagerCardCurrency);
  c.Owned.ItemCount += args.Count;
  if (!WriteStack(ctx, c.Owned)) return Refuse(result, "Could not add the cards");
  if (!Idempotency::StoreReply(ctx, Scripts::PurchaseManagerFunction, key, Json::object()))
    return Refuse(result, "Could not record the purchase");
  return true;
}

}  // namespace

void Register(ModuleRegistry& registry) {
  registry.AddTypedFunction<Scripts::ManagerRankUpRequest, Scripts::ManagerRankUpResult>(Scripts::RankUpManagerFunction,
                                                                                        RankUp);
  registry.AddTypedFunction<Scripts::PurchaseManagerRequest, Scripts::PurchaseManagerResponse>(Scripts::PurchaseManagerFunction,
                                                                                            PurchaseManager);
}

}  // namespace Server::Vidlings
