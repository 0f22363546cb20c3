/*
 * Takes a batch of events from a signed-in player, checks them all, stores them one row each and
 * then trims that player's history. Checking is a full pass before the first insert, so one bad
 * event refuses the batch with nothing written. The storing pass relies on that check: it reads
 * members and converts them to text without testing them again. The assigned ids go back in the
 * order of the events sent.
 */
#include "server/diagnostics/telemetry_module.h"

#include <random>

#include "backend/analytics/analytics_device_id.h"
#include "backend/backend_errors.h"
#include "backend/wire/telemetry_wire.h"

namespace Server {
namespace {

using Backend::BackendErrorCode;

ClientResult Invalid(std::string message) {
  return ClientResult::Failure(static_cast<int>(BackendErrorCode::InvalidParams), "InvalidParams", std::move(message));
}

// Takes ASCII-style names such as "ui.shop_open"; a space, a slash or an empty text fails. The
// unsigned char matters, because std::isalnum is undefined for negative values.
bool PlainName(const std::string& text) {
  if (text.empty() || text.size() > TelemetryModule::MaxNameLength) return false;
  for (unsigned char c : text)
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

// Checks one event member by member; the reason on failure.
std::string CheckEvent(const Json& event, size_t index) {
  // Prefixes each reason with its place in the batch, counted from zero: "Events[2].Name must be a
  // short plain name" is the third event.
  const std::string at = "Events[" + std::to_string(index) + "]";
  if (!event.is_object()) return at + " must be an object";
  auto ns = event.find("EventNamespace");
  if (ns == event.end() || !ns->is_string() || !PlainName(ns->get<std::string>()))
    return at + ".EventNamespace must be a short plain name";
  auto name = event.find("Name");
  if (name == event.end() || !name->is_string() || !PlainName(name->get<std::string>()))
    return at + ".Name must be a short plain name";
  auto payload = event.find("Payload");
  if (payload == event.end() || payload->is_null()) return {};
  if (!payload->is_object()) return at + ".Payload must be an object of texts";
  // Counted before the loop, so a huge payload is refused without walking its members.
  if (payload->size() > TelemetryModule::MaxPayloadMembers) return at + ".Payload has too many members";
  for (const auto& [key, value] : payload->items()) {
    if (key.empty() || key.size() > TelemetryModule::MaxNameLength) return at + ".Payload has an empty or long name";
    if (!value.is_string()) return at + ".Payload." + key + " must be a text";
  }
  // Measured as serialized JSON, so names, quotes and escapes count as well as the values.
  if (payload->dump().size() > TelemetryModule::MaxPayloadBytes) return at + ".Payload is too large";
  return {};
}

// The payload as stored: a device id that is not already its salted hash is
// hashed here, so no telemetry row holds a login credential.
std::string StoredPayload(const Json& event) {
  // Call only for an event CheckEvent has passed: get_ref throws when device_id is not a text.
  auto payload = event.find("Payload");
  if (payload == event.end() || payload->is_null()) return "{}";
  auto device = payload->find("device_id");
  // An id already in hashed form is kept as it is; hashing it again would give the same device a
  // second identity.
  if (device == payload->end() || Backend::IsAnalyticsDeviceId(device->get_ref<const std::string&>()))
    return payload->dump();
  // The request is read-only here, so the replacement is made in a copy. Payloads that need no
  // change skip that copy.
  Json stored = *payload;
  stored["device_id"] = Backend::AnalyticsDeviceId(device->get_ref<const std::string&>());
  return stored.dump();
}

// Turns one 64-bit random number into 16 hex digits, lowest four bits first, so a number ending in
// 0x2F starts the id with "f2". The generator is per thread and needs no lock. Uniqueness is
// enforced by the table's UNIQUE column, where a repeated id makes the insert fail.
std::string NewEventId() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  static const char* digits = "0123456789abcdef";
  std::string id;
  uint64_t bits = random();
  for (int i = 0; i < 16; ++i, bits >>= 4) id.push_back(digits[bits & 15]);
  return id;
}

}  // namespace

std::vector<Migration> TelemetryModule::Migrations() const {
  // The index on player and seq lets the trim after each batch find a player's newest rows without
  // scanning other players' events.
  return {{1,
           "CREATE TABLE telemetry_events ("
           "  seq INTEGER PRIMARY KEY AUTOINCREMENT,"
           "  event_id TEXT NOT NULL UNIQUE,"
           "  player_id TEXT NOT NULL,"
           "  namespace TEXT NOT NULL,"
           "  name TEXT NOT NULL,"
           "  payload TEXT NOT NULL,"
           "  received_ms INTEGER NOT NULL);"
           "CREATE INDEX telemetry_events_player ON telemetry_events(player_id, seq);",
           nullptr}};
}

void TelemetryModule::Register(ModuleRegistry& registry) {
  registry.AddClientRequest("WriteTelemetryEvents", [](RequestContext& ctx, const Json& body) {
    if (!body.is_object()) return Invalid("The request must be an object");
    auto events = body.find("Events");
    if (events == body.end() || !events->is_array()) return Invalid("Events must be a list of events");
    if (events->empty()) return Invalid("Events is empty");
    if (events->size() > MaxEventsPerRequest)
      return Invalid("At most " + std::to_string(MaxEventsPerRequest) + " events per request");
    for (size_t i = 0; i < events->size(); ++i)
      if (std::string reason = CheckEvent((*events)[i], i); !reason.empty()) return Invalid(reason);

    Backend::Wire::WriteTelemetryEventsReply reply;
    auto insert = ctx.Db.Prepare(
        "INSERT INTO telemetry_events (event_id, player_id, namespace, name, payload, received_ms) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const auto& event : *events) {
      const std::string id = NewEventId();
      // The statement is prepared once and run per event, so it has to be reset before new values
      // are bound.
      insert.Reset();
      insert.Bind(1, id)
          .Bind(2, ctx.PlayerId)
          .Bind(3, event["EventNamespace"].get<std::string>())
          .Bind(4, event["Name"].get<std::string>())
          .Bind(5, StoredPayload(event))
          .Bind(6, ctx.NowMs);
      if (!insert.Run())
        return ClientResult::Failure(static_cast<int>(BackendErrorCode::InternalError), "InternalError",
                                     "The events could not be stored");
      reply.AssignedEventIds.push_back(id);
    }
    // Keep the newest events per player: a chatty client cannot fill the disk.
    auto trim = ctx.Db.Prepare(
        "DELETE FROM telemetry_events WHERE player_id = ?1 AND seq <= "
        "(SELECT seq FROM telemetry_events WHERE player_id = ?1 ORDER BY seq DESC LIMIT 1 OFFSET ?2)");
    // Offset 20,000 in newest-first order lands on the 20,001st event; that row and all older ones
    // go. With 20,000 or fewer the subquery gives NULL, the comparison is not true and nothing is
    // deleted. Rows are counted, so gaps in seq left by other players do not matter.
    trim.Bind(1, ctx.PlayerId).Bind(2, MaxEventsPerPlayer);
    // The outcome does not change the reply: the events are already inserted, and the player's
    // next batch trims again.
    trim.Run();
    return ClientResult::Success(Engine::Fields::ToJson(reply));
  });
}

}  // namespace Server
