/*
 * Keeps one random character id for each player and world in the world_characters table. Grant
 * checks the requested id through RequestedWorld before it reads any row, then answers with the
 * stored character if there is one, and only otherwise counts the player's rows and inserts a new
 * one. RequestedWorld tries the id as it stands first, and then with a week and a year taken off
 * its front by TakeNumber.
 */
#include "server/inventory/world_characters.h"

#include <algorithm>
#include <cctype>

#include "engine/net/crypto.h"
#include "server/items/server_tables.h"

namespace Server::WorldCharacters {

namespace {

using Engine::Sql::Statement;

const Scripts::Configs::WorldConfig* FindWorld(const Scripts::Configs::ConfigTables& tables, std::string_view id) {
  for (const auto& world : tables.Worlds)
    if (world.Id == id) return &world;
  return nullptr;
}

// Takes a run of 1 to `maxDigits` digits and the "_" after it off the front.
bool TakeNumber(std::string_view& text, size_t minDigits, size_t maxDigits) {
  size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  // Every failure leaves `text` as it was. With limits 1 and 5, "12_2024_moon" becomes
  // "2024_moon", while "123456_moon" (six digits) and "12" (no "_") are refused.
  if (digits < minDigits || digits > maxDigits || digits >= text.size() || text[digits] != '_') return false;
  text.remove_prefix(digits + 1);
  return true;
}

FunctionResult Grant(RequestContext& ctx, const Json& args) {
  const Json* id = args.is_object() && args.contains("WorldId") ? &args["WorldId"] : nullptr;
  if (!id || !id->is_string() || id->get_ref<const std::string&>().empty())
    return FunctionResult::Error("Missing WorldId");
  const std::string& worldId = id->get_ref<const std::string&>();
  const auto tables = ServerTables(ctx.Settings).LiveTables;
  // `tables` is tested before it is dereferenced, and the message repeats at most MaxWorldIdLength
  // characters of the id.
  if (worldId.size() > MaxWorldIdLength || !tables || !RequestedWorld(*tables, worldId))
    return FunctionResult::Error("No such world: " + worldId.substr(0, MaxWorldIdLength));

  // Rows are keyed by the id as sent, so a weekly event's save id gets another character than the
  // world it is based on.
  Statement existing =
      ctx.Db.Prepare("SELECT character_id FROM world_characters WHERE player_id = ?1 AND world_id = ?2");
  existing.Bind(1, ctx.PlayerId).Bind(2, worldId);
  // Answered before the limit is checked, so a player who holds 256 characters can still ask for
  // the existing ones.
  if (existing.Step()) return FunctionResult::Ok(Json{{"CharacterId", existing.Text(0)}});

  Statement count = ctx.Db.Prepare("SELECT COUNT(*) FROM world_characters WHERE player_id = ?1");
  count.Bind(1, ctx.PlayerId);
  if (!count.Step()) return FunctionResult::Error("Could not read the world characters");
  if (count.Int(0) >= MaxCharactersPerPlayer) return FunctionResult::Error("Too many world characters");

  const std::string characterId = Engine::Net::RandomHex(8);
  Statement insert =
      ctx.Db.Prepare("INSERT INTO world_characters (player_id, world_id, character_id) VALUES (?1, ?2, ?3)");
  if (!insert.Bind(1, ctx.PlayerId).Bind(2, worldId).Bind(3, characterId).Run())
    return FunctionResult::Error("Could not create the world character");
  return FunctionResult::Ok(Json{{"CharacterId", characterId}});
}

}  // namespace

const Scripts::Configs::WorldConfig* RequestedWorld(const Scripts::Configs::ConfigTables& tables,
                                                    std::string_view worldId) {
  if (const auto* world = FindWorld(tables, worldId)) return world;
  // A weekly event's save id: week, UTC year, then the world's own id.
  std::string_view rest = worldId;
  // The week is taken first and leaves the year at the front; the year must have exactly four
  // digits.
  if (!TakeNumber(rest, 1, 5) || !TakeNumber(rest, 4, 4)) return nullptr;
  return FindWorld(tables, rest);
}

void Register(ModuleRegistry& registry) { registry.AddFunction("GrantWorldCharacter", Grant); }

}  // namespace Server::WorldCharacters
