/*
 * Fetches the game's tunable values at start-up and merges them with local defaults. Initialize
 * registers a loading blocker and sends the request; OnReply either reports the failure or has
 * Build make the record and then sets the flag the blocker watches. Build walks the record's
 * fields and SetFromServer converts each value, with scalars going through text so that they
 * follow the same rules as CSV cells.
 */
#include "backend/game_settings.h"

#include <fmt/format.h>

#include "backend/call_layer/call_layer_hooks.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/fields/json_fields.h"
#include "toolkit/csv.h"

namespace Scripts {

namespace {

template <class T>
struct IsOptionalText : std::false_type {};
template <>
struct IsOptionalText<std::optional<std::string>> : std::true_type {};

// The culture-independent text form of a server value, as the CSV rules read
// it; nothing for lists and objects.
std::optional<std::string> ScalarText(const nlohmann::json& value) {
  // Examples: true becomes "True", 12 becomes "12", 0.25 becomes "0.25" and null becomes the empty
  // text.
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return std::string(value.get<bool>() ? "True" : "False");
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) return fmt::format("{}", value.get<double>());
  if (value.is_null()) return std::string();
  return std::nullopt;
}

// Sets one field from the server's value; false when the value does not fit.
template <class F>
bool SetFromServer(GameSettingsObject& record, const char* name, F& field, const nlohmann::json& value) {
  using Field = std::remove_cvref_t<F>;
  if constexpr (Engine::Fields::Detail::IsVector<Field>::value) {
    if (!value.is_array()) return false;
    Engine::Fields::ReadContext ctx;
    ctx.What = "game setting";
    // Read into a separate list first, so a bad element halfway through does not leave the field
    // partly filled.
    Field list;
    if (!Engine::Fields::ReadValue(value, list, ctx, name)) return false;
    field = std::move(list);
    return true;
  } else {
    std::optional<std::string> text = ScalarText(value);
    if (!text) return false;
    if constexpr (IsOptionalText<Field>::value) {
      // An empty or null value counts as a success, so Build does not fall back to the local
      // setting as it does for a missing key.
      const std::string cleaned = Orrindale::CSV::CleanCell(*text);
      if (!cleaned.empty()) field = cleaned;  // an empty text leaves the record default
      return true;
    } else {
      // Sets the field through its name in `record`, so `field` has to be the member of that
      // record called `name`.
      return Orrindale::CSV::SetValueFromString(record, name, *text);
    }
  }
}

}  // namespace

// Does not look at Initialized: before the reply this is the scene record.
const GameSettingsObject* GameSettings::Settings() {
  GameSettings* instance = Instance();
  return instance ? &instance->settings : nullptr;
}

// The reference may point into the live service, whose values change when the reply arrives. The
// static defaults serve only while there is no service.
const GameSettingsObject& GameSettings::SettingsOrDefaults() {
  static const GameSettingsObject defaults;
  const GameSettingsObject* current = Settings();
  return current ? *current : defaults;
}

// Shared by the whole program and created on first use. ExecuteEntity has to be set before
// Initialize, which reads it once.
GameSettingsCalls& GameSettings::Calls() {
  static GameSettingsCalls calls;
  return calls;
}

void GameSettings::Initialize() {
  // The blocker and the reply callback may both run after the service is gone, so they hold a
  // handle and test it rather than keep `this`.
  Engine::Handle<GameSettings> self(this);
  Backend::Hooks().RegisterLoadingBlocker(LoadingText, [self] { return self && self->Initialized; });
  VersionedGameSettingsRequest request;
  request.Version = Engine::Device::AppVersion();
  // A debug build asks for the "WindowsEditor" settings whatever device it runs on.
  request.Platform = Engine::Device::IsDebugBuild() ? "WindowsEditor" : Engine::Device::PlatformName();
  if (!Calls().ExecuteEntity) return;
  Calls().ExecuteEntity(FunctionName, request, [self](const VersionedGameSettingsReply& reply) {
    if (self) self->OnReply(reply);
  });
}

void GameSettings::OnReply(const VersionedGameSettingsReply& reply) {
  if (!reply.Success) {
    // Without this the loading blocker would wait forever with nothing shown.
    // Start-up cannot go on without settings, so the pop-up always restarts.
    Engine::Log::Error("Failed to get game settings: " + reply.ErrorString);
    Backend::Hooks().ShowServerIssuePopUp(true, "game-settings-failed", reply.ErrorString);
    return;
  }
  // The record is complete before the flag is set, since the flag lets loading go on.
  settings = Build(reply.Payload.GameSettings, DefaultSettings);
  Initialized = true;
}

GameSettingsObject GameSettings::Build(const std::map<std::string, nlohmann::json>& server,
                                       const GameSettingsObject& localDefaults) {
  GameSettingsObject record;
  // The outer visit supplies a name and its local value, the inner one finds the field of that
  // name in the new record.
  localDefaults.VisitFields([&](const char* name, const auto& localField) {
    record.VisitFields([&](const char* otherName, auto& field) {
      // The inner body is compiled for each pair of fields, and assigning between unlike types
      // would not compile. Fields of the same type are then told apart by name.
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, std::remove_cvref_t<decltype(localField)>>) {
        if (std::string_view(name) != otherName) return;
        auto it = server.find(name);
        if (it == server.end()) {
          Engine::Log::Warning(fmt::format("Game setting {} is missing from the server's settings; using the local setting", name));
          field = localField;
          return;
        }
        if (!SetFromServer(record, name, field, it->second)) {
          // One bad value must not cost the player every other setting.
          Engine::Log::Error(fmt::format("Game setting {}: the server's value {} does not fit; using the local setting",
                                         name, it->second.dump()));
          field = localField;
        }
      }
    });
  });
  // BucketName therefore holds a value in any built record, even when neither the server nor the
  // defaults gave one.
  if (!record.BucketName) record.BucketName = std::string();
  return record;
}

}  // namespace Scripts
