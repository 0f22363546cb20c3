#pragma once
// SaveGame: loads the player's saved records at start-up, migrates records
// of older formats, and writes the account record and every world record of
// this run back to the backend's player data: every 30 s while a world is
// ready, on pause and quit, and when a feature asks. While a write is in
// flight IsSaving holds back the server-call queue.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backend/records/global_data.h"
#include "backend/records/world_data.h"
#include "engine/core/routine.h"
#include "toolkit/singleton.h"

namespace Scripts {

// What the save game needs from the login, the backend client and the game.
// The defaults: no login record, no backend (reads and writes log an error),
// game and world not ready, nothing to do before a save.
struct SaveGameCalls {
  using DataMap = std::map<std::string, std::string>;
  using OnError = std::function<void(const std::string& errorReport)>;

  // The login payload's user data under "Global_Data", when it has one.
  std::function<std::optional<std::string>()> LoginGlobalData;
  // The backend's get-user-data request for `keys`.
  std::function<void(const std::vector<std::string>& keys, std::function<void(const DataMap&)> onSuccess, OnError onError)>
      GetUserData;
  // One update-user-data request (at most 10 keys).
  std::function<void(const DataMap& data, std::function<void()> onSuccess, OnError onError)> UpdateUserData;
  // The configured worlds' ids (Config.Worlds); default: from the Config service.
  std::function<std::vector<std::string>()> ConfigWorldIds;
  std::function<bool()> GameReady;          // Game.GameReady
  std::function<bool()> ActiveWorldExists;  // Worlds.ActiveWorld
  std::function<bool()> ActiveWorldReady;   // World.Ready
  // WorldData::OnBeforeSave: copies the ledger and the save time into the record.
  std::function<void(WorldData&)> BeforeSave;
  std::function<void()> FlushTelemetryEvents;  // OrrAnalytics::FlushTelemetryEvents
};

class SaveGame : public Orrindale::Singleton<SaveGame> {
 public:
  static constexpr const char* GlobalSaveDataKey = "Global_Data";
  static constexpr const char* LoadingText = "Loading Save Data...";
  static constexpr size_t MaxKeysPerWrite = 10;
  static constexpr double AutosaveSeconds = 30;

  // The records; static so they outlive the scene reload (Game::Reload empties them).
  static inline std::optional<::Scripts::GlobalData> GlobalData;
  static inline ::Scripts::WorldData* ActiveWorldData = nullptr;  // points into WorldData
  static inline std::map<std::string, ::Scripts::WorldData> WorldData;
  static inline std::set<std::string> LoadedWorlds;  // worlds loaded since the process started
  // World records that came back unreadable: never written over, so nothing
  // the player had there is lost to a save of a fresh world.
  static inline std::set<std::string> UnreadableWorldRecords;

  static SaveGameCalls& Calls();
  // Game::Reload: forgets every record held in memory (not LoadedWorlds).
  static void ClearRecords();

  void Initialize();
  void EnableSaving();
  void SaveToTitleData(bool force);

  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // The world records' reply (public for the backend callback and tests).
  void OnWorldRecordsLoaded(const std::map<std::string, std::string>& records);
  void OnWorldRecordsFailed(const std::string& errorReport);

  bool IsSaving = false;
  bool SavingEnabled = false;
  bool SaveGameLoaded = false;
  bool AllowedToSave = true;
  // Of the latest write: requests sent and requests answered with success.
  int chunkedSaves = 0;
  int savesConfirmed = 0;

 private:
  Engine::Routine AutosaveRoutine();
  void ShowLoadFailure();
  void SaveOnLeave();

  struct WriteState {
    int Chunks = 0;
    int Confirmed = 0;
  };
  int requestsInFlight_ = 0;  // over every write still under way
  std::shared_ptr<WriteState> latestWrite_;
};

}  // namespace Scripts
