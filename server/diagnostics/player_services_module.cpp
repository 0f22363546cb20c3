/*
 * Registers three client requests for the signed-in player and declares the two tables that two of
 * them write. Each handler checks the JSON body first and touches the database only when it is
 * well formed, answering InvalidParams otherwise and InternalError when a write fails. The player
 * id and the time come from the request context, never from the body, so a client can write only
 * under its own id.
 */
#include "server/diagnostics/player_services_module.h"

#include "backend/backend_errors.h"

namespace Server {
namespace {

using Backend::BackendErrorCode;

ClientResult Invalid(std::string message) {
  return ClientResult::Failure(static_cast<int>(BackendErrorCode::InvalidParams), "InvalidParams", std::move(message));
}

// 86,400,000 ms, one day. The 64-bit literal keeps the whole product in 64 bits.
constexpr int64_t kNewPlayerMs = 24LL * 3600 * 1000;

// The player events the game writes; any other name is refused.
constexpr std::string_view kPlayerEventNames[] = {"tutorial_completed"};
constexpr size_t kMaxPlayerEventBodyBytes = 4096;

// An exact, case-sensitive match: "Tutorial_Completed" is refused.
bool KnownPlayerEvent(std::string_view name) {
  for (std::string_view known : kPlayerEventNames)
    if (name == known) return true;
  return false;
}

}  // namespace

std::vector<Migration> PlayerServicesModule::Migrations() const {
  // The primary key on player_id is what the registration's ON CONFLICT clause relies on; without
  // it that statement would not prepare.
  return {{1,
           "CREATE TABLE push_registrations ("
           "  player_id TEXT PRIMARY KEY,"
           "  device_token TEXT NOT NULL,"
           "  updated_ms INTEGER NOT NULL);",
           nullptr},
          {2,
           "CREATE TABLE player_events ("
           "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
           "  player_id TEXT NOT NULL,"
           "  name TEXT NOT NULL,"
           "  body TEXT NOT NULL,"
           "  created_ms INTEGER NOT NULL);",
           nullptr}};
}

void PlayerServicesModule::Register(ModuleRegistry& registry) {
  registry.AddClientRequest("GetPlayerSegments", [](RequestContext& ctx, const Json&) {
    Json segments = Json::array({Json{{"Id", AllPlayersSegment}, {"Name", "All Players"}}});
    auto st = ctx.Db.Prepare("SELECT created_ms FROM players WHERE id = ?1");
    st.Bind(1, ctx.PlayerId);
    // A missing row or a null creation time leaves the player in the first segment only. An
    // account 23 hours old gets both segments; at exactly 24 hours it gets one.
    if (st.Step() && !st.IsNull(0) && ctx.NowMs - st.Int(0) < kNewPlayerMs)
      segments.push_back(Json{{"Id", NewPlayersSegment}, {"Name", "New Players"}});
    return ClientResult::Success(Json{{"Segments", std::move(segments)}});
  });

  registry.AddClientRequest("AndroidDevicePushNotificationRegistration", [](RequestContext& ctx, const Json& body) {
    // A body that is not an object takes the same path as a missing member, so both get the
    // refusal below.
    auto token = body.is_object() ? body.find("DeviceToken") : body.end();
    if (token == body.end() || !token->is_string() || token->get<std::string>().empty())
      return Invalid("DeviceToken must be a non-empty text");
    if (token->get<std::string>().size() > MaxTokenLength) return Invalid("DeviceToken is too long");
    // Insert and replace are one statement, so a second registration overwrites the token and its
    // time without a separate read.
    auto st = ctx.Db.Prepare(
        "INSERT INTO push_registrations (player_id, device_token, updated_ms) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(player_id) DO UPDATE SET device_token = excluded.device_token, updated_ms = excluded.updated_ms");
    st.Bind(1, ctx.PlayerId).Bind(2, token->get<std::string>()).Bind(3, ctx.NowMs);
    if (!st.Run())
      return ClientResult::Failure(static_cast<int>(BackendErrorCode::InternalError), "InternalError",
                                   "The registration could not be stored");
    return ClientResult::Success();
  });

  registry.AddClientRequest("WritePlayerEvent", [](RequestContext& ctx, const Json& body) {
    if (!body.is_object()) return Invalid("The request must be an object");
    auto name = body.find("EventName");
    if (name == body.end() || !name->is_string() || !KnownPlayerEvent(name->get<std::string>()))
      return Invalid("EventName must name a known player event");
    Json eventBody = Json::object();
    // A missing or null Body is accepted and stored as "{}", so the NOT NULL column gets valid
    // JSON either way.
    if (auto it = body.find("Body"); it != body.end() && !it->is_null()) {
      if (!it->is_object()) return Invalid("Body must be an object");
      eventBody = *it;
    }
    // The limit applies to the text as it will be stored. Spaces between members in the sent JSON
    // do not count: {"a": 1} is measured as {"a":1}, 7 bytes.
    std::string bodyText = eventBody.dump();
    if (bodyText.size() > kMaxPlayerEventBodyBytes) return Invalid("Body is too large");
    auto st = ctx.Db.Prepare("INSERT INTO player_events (player_id, name, body, created_ms) VALUES (?1, ?2, ?3, ?4)");
    st.Bind(1, ctx.PlayerId).Bind(2, name->get<std::string>()).Bind(3, bodyText).Bind(4, ctx.NowMs);
    if (!st.Run())
      return ClientResult::Failure(static_cast<int>(BackendErrorCode::InternalError), "InternalError",
                                   "The event could not be stored");
    // The row id must be read before anything else inserts on this connection. It is sent as text,
    // so a client that keeps numbers as doubles loses no digits.
    return ClientResult::Success(Json{{"EventId", std::to_string(ctx.Db.LastInsertId())}});
  });
}

}  // namespace Server
