// The argument records every call completes: defaults, HTTP extras and script options.
#include "backend/call_layer/backend_wrappers.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "backend/call_layer/call_layer_hooks.h"
#include "backend/call_layer/call_layer_text.h"
#include "backend/call_layer/function_host_reply.h"
#include "backend/call_layer/guid.h"
#include "backend/call_layer/percent_escape.h"
#include "backend/call_layer/queued_call.h"
#include "backend/backend_client.h"
#include "engine/core/clock.h"
#include "engine/core/device.h"
#include "engine/net/http_client.h"
#include "toolkit/collection_extensions.h"
#include "toolkit/orr_time.h"

namespace Backend {

using namespace CallLayerText;

// Works on the request's own record, so a field assigned without a check replaces what the caller
// filled in.
void BackendWrappers::LoadDefaultParamters(DefaultParameters& p) {
  const ActiveWorldInfo world = Hooks().ActiveWorld();
  const CallLayerSettings settings = Hooks().Settings();
  if (world.HasActiveWorldData && !world.Id.empty()) {
    p.CharacterId = world.CharacterId;
    p.CatalogVersion = world.CatalogId;
    p.Prestige = world.Prestige;
    // Only these two ids yield to the caller, so a script call can name a world other than the
    // active one. Without an active world, all five fields stay as they came.
    if (!p.WorldId) p.WorldId = world.ConfigId;
    if (!p.NonConfigWorldId) p.NonConfigWorldId = world.Id;
  }
  p.MainCatalogVersion = settings.MainCatalogVersion;
  const bool developmentBuild = Engine::Device::IsEditor() || Engine::Device::IsDebugBuild();
  // The conditional covers the whole && test: a debug build with PullFromProd set gets the
  // session's ForceDebugConfigs, just as a release build does.
  p.IsEditor = developmentBuild && !PullFromProd ? true : BackendClient::CurrentSession().ForceDebugConfigs;
  p.GameVersion = Engine::Device::AppVersion();
  // Read when the call is made: the settings of that moment.
  p.Bucket = settings.Exists ? std::optional<std::string>(settings.BucketName) : std::nullopt;
  p.MainWorldId = settings.MainWorldId;
}

// CompleteArgs runs this after LoadDefaultParamters, for HTTP functions only; here the active
// world's ids replace even a WorldId the caller set.
void BackendWrappers::LoadHttpParameters(DefaultParameters& p) {
  const ActiveWorldInfo world = Hooks().ActiveWorld();
  if (world.HasActiveWorldData) {
    p.SessionTicket = BackendClient::CurrentSession().SessionTicket;
    p.CharacterId = world.CharacterId;
    p.CatalogVersion = world.CatalogId;
    p.Prestige = world.Prestige;
    p.WorldId = world.ConfigId;
    p.NonConfigWorldId = world.Id;
  }
  p.MainCatalogVersion = Hooks().Settings().MainCatalogVersion;
  p.GameVersion = Engine::Device::AppVersion();
  p.ConfigVersion = BackendClient::CurrentSession().ConfigVersion;
}

// Runs inside Execute, before the call is queued, so the revision is settled then. One set by the
// caller survives only if neither assignment below applies.
void BackendWrappers::SetUpScriptRequest(std::optional<int>& revision, std::optional<bool>& playStream,
                                         ScriptKind kind) {
  const CallLayerSettings settings = Hooks().Settings();
  // The settings call itself is made before the settings are in.
  if (settings.CloudScriptVersion > 0 && (kind != ScriptKind::Entity || settings.Initialized)) {
    revision = settings.CloudScriptVersion;
  }
  const bool editor = Engine::Device::IsEditor();
  const bool overrideAllowed = kind == ScriptKind::Untyped
                                   ? editor
                                   : (editor && !PullFromProd) || Engine::Device::IsDebugBuild();
  // Comes last so that the local version wins: with 40 in the settings and 52 here, an untyped
  // script asks for 52 in the editor and 40 outside it.
  if (overrideAllowed && CloudScriptVersion != 0) revision = CloudScriptVersion;
  playStream = settings.GeneratePlayStreamEvent;
}

}  // namespace Backend
