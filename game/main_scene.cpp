/*
 * Builds the main scene: a root object, a services object under it and a child object for each
 * service. RegisterMainScene stores a loader under the name "Main", and BuildMain runs through it
 * whenever that scene is loaded. The services go in first, then the game component, and the system
 * overlays last, so that the content download can be tied to a loading screen that already exists.
 */
#include "game/main_scene.h"
#include "game/presentation_wiring.h"

#include "backend/call_layer/backend_wrappers.h"
#include "backend/config/config.h"
#include "backend/game_settings.h"
#include "backend/login/backend_login.h"
#include "backend/login/social_login.h"
#include "backend/notifications/orr_notifications.h"
#include "backend/save_game.h"
#include "backend/server_time/server_time.h"
#include "backend/ui/orr_asset_bundles.h"
#include "core/catalog.h"
#include "core/economy.h"
#include "core/gacha.h"
#include "core/game.h"
#include "core/game_definitions.h"
#include "core/inventory.h"
#include "core/prestige.h"
#include "core/worlds.h"
#include "engine/core/device.h"
#include "engine/core/scene.h"
#include "game/loading_progress_wiring.h"
#include "game/outside_services_wiring.h"
#include "game/production_wiring.h"
#include "game/run_wiring.h"
#include "screens/overlays/system_overlays.h"
#include "toolkit/object_pool.h"

namespace Vidhouse {
namespace {

// Puts the component on a child object of its own under the services object and returns it, so the
// caller can still set fields on it.
template <class T>
T* AddService(Engine::SceneObject* services, const char* name) {
  return Engine::SceneObject::Create(name, services)->AddComponent<T>();
}

void BuildMain(const GameOptions& options, const std::string& contentUrl) {
  Engine::SceneObject* root = Engine::SceneObject::Create("Game");
  Engine::SceneObject* services = Engine::SceneObject::Create("Services", root);
  AddService<Backend::BackendWrappers>(services, "BackendWrappers");
  AddService<Backend::SocialLogin>(services, "SocialLogin");
  AddService<Backend::BackendLogin>(services, "BackendLogin");
  AddService<Backend::ServerTime>(services, "ServerTime");
  AddService<Scripts::Configs::Config>(services, "Config");
  AddService<Scripts::GameSettings>(services, "GameSettings");
  AddService<Scripts::SaveGame>(services, "SaveGame");
  AddService<Orrindale::OrrNotifications>(services, "OrrNotifications");
  auto* bundles = AddService<Scripts::Orrindale::OrrAssetBundles>(services, "OrrAssetBundles");
  // The address and platform are filled in while the scene is being built, so they are in place by
  // the time the InitializeContentPackages hook calls Initialize on this component.
  bundles->URL = contentUrl;
  bundles->Platform = Engine::Device::PlatformName();
  AddService<Scripts::Orrindale::ObjectPool>(services, "ObjectPool");
  AddService<Scripts::UI::GameDefinitions>(services, "GameDefinitions");
  AddService<Scripts::Economy>(services, "Economy");
  AddService<Scripts::Inventory>(services, "Inventory");
  AddService<Scripts::Catalog>(services, "Catalog");
  AddService<Scripts::Gacha>(services, "Gacha");
  AddService<Scripts::Prestige>(services, "Prestige");
  AddService<Scripts::Worlds>(services, "Worlds");
  AddPresentationServices(services);
  AddOutsideServices(services);
  BuildProductionServices(services);
  AddRunServices(services);
  // The game object last: its Start runs once every service has woken.
  root->AddComponent<Scripts::Game>();
  const Scripts::UI::SystemOverlays overlays = Scripts::UI::BuildSystemOverlays(nullptr);
  ShowDownloadOnLoadingScreen(*bundles, overlays.Loading);
  (void)options;
}

}  // namespace

void RegisterMainScene(const GameOptions& options) {
  std::string contentUrl = Backend::BackendClient::BaseUrl() + "/content";
  // The loader outlives this call and may run again on a reload, so it captures its own copies of
  // the options and the address. Capturing the options by reference would leave it with a dangling
  // one.
  Engine::Scene::RegisterLoader("Main", [options, contentUrl] { BuildMain(options, contentUrl); });
}

}  // namespace Vidhouse
