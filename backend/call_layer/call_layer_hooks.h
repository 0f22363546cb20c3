#pragma once
// What the call layer, the login and the server time need from services that
// other parts of the game build (pop-ups, the save game, analytics, game
// settings, the active world, the economy, loading blockers). Each is reached
// through this one interface; the defaults do nothing and answer "none", and
// the game's wiring installs the real ones. Tests install their own.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/call_layer/grant_items_response.h"

namespace Backend {

// The settings values the call layer reads (GameSettings::Settings).
struct CallLayerSettings {
  bool Exists = true;           // false before any settings record exists
  bool Initialized = false;     // GameSettings.Initialized: the server's values are in
  std::string AzureURL;         // the function host; empty = the backend client's base URL + "/api"
  std::string MainCatalogVersion = "main";
  int CloudScriptVersion = 0;
  bool GeneratePlayStreamEvent = false;
  std::string BucketName;
  std::string MainWorldId;
};

// The active world as the argument records need it.
struct ActiveWorldInfo {
  bool HasActiveWorldData = false;  // SaveGame.ActiveWorldData is set
  std::string Id;                   // WorldConfig.Id ("" = no active world)
  std::string ConfigId;             // WorldConfig.ConfigId
  std::string CatalogId;            // WorldConfig.CatalogId
  std::optional<std::string> CharacterId;  // GlobalData.WorldToCharacterId[Id]
  int Prestige = -1;                // 0 without an entry, -1 without an account record or map
};

class CallLayerHooks {
 public:
  virtual ~CallLayerHooks() = default;

  // AlertsCanvas.
  virtual void ShowServerIssuePopUp(bool /*shouldReload*/, const std::string& /*analyticId*/,
                                    const std::string& /*additionalInfo*/) {}
  virtual void ShowPopUp(const std::string& /*title*/, const std::string& /*text*/, const std::string& /*buttonText*/,
                         const std::string& /*analyticId*/, std::function<void()> /*onButton*/) {}
  virtual void ShowPopUpWithReport(const std::string& /*title*/, const std::string& /*text*/,
                                   const std::string& /*buttonText*/, const std::string& /*analyticId*/,
                                   std::function<void()> /*onButton*/) {}
  // Game::Reload and quitting the application.
  virtual void HidePopUp() {}
  virtual void ReloadGame() {}
  virtual void QuitApplication();

  // SaveGame.
  virtual bool IsSaving() const { return false; }
  virtual ActiveWorldInfo ActiveWorld() const { return {}; }

  // Game settings.
  virtual CallLayerSettings Settings() const { return {}; }

  // Analytics (default parameter set).
  virtual void SendAnalyticsEvent(const std::string& /*name*/, const std::map<std::string, std::string>& /*params*/) {}

  // Economy::ActiveWorldCurrency.
  virtual std::string ActiveWorldCurrency() const { return {}; }

  // Catalog: whether a catalog item exists (queued purchases). Without a
  // catalog nothing is known to exist, so nothing is bought.
  virtual bool CatalogHasItem(const std::string& /*itemId*/) const { return false; }
  // Gacha::LocalGrantItemInstancesToPlayer; `done` once the server processing
  // is over. Without a reward service nothing is granted, so `done` is never
  // called: the purchase does not report a success it did not deliver.
  virtual void LocalGrantItemInstancesToPlayer(const std::vector<ItemInstance>& items, const std::string& source,
                                               int flags, std::function<void()> done);
  // OrrNotifications' push token.
  virtual std::string PushToken() const { return {}; }

  // Start-up's loading blockers: `ready` is polled each frame.
  virtual void RegisterLoadingBlocker(const std::string& /*text*/, std::function<bool()> /*ready*/) {}
};

CallLayerHooks& Hooks();
// nullptr restores the do-nothing defaults.
void InstallHooks(std::shared_ptr<CallLayerHooks> hooks);

}  // namespace Backend
