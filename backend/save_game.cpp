/*
 * Brings the account record and the world records into static memory and writes them back in
 * chunks. Initialize takes the account from the login, then requests the worlds; the loading
 * blocker holds until OnWorldRecordsLoaded sets SaveGameLoaded. EnableSaving starts the autosave
 * routine, which, like pause and quit, ends in SaveToTitleData. Replies arrive through callbacks,
 * which count requests in flight to decide when IsSaving clears.
 */
#include "backend/save_game.h"

#include <algorithm>

#include <fmt/format.h>

#include "backend/call_layer/call_layer_hooks.h"
#include "backend/config/config.h"
#include "backend/records/record_migrations.h"
#include "backend/records/record_reader.h"
#include "backend/save_game_migration.h"
#include "engine/core/log.h"
#include "toolkit/orr_time.h"

namespace Scripts {

namespace {

// A call that is not installed counts as "no".
bool Ask(const std::function<bool()>& f) { return f && f(); }

std::vector<std::string> DefaultConfigWorldIds() {
  std::vector<std::string> ids;
  if (auto* config = Configs::Config::Instance())
    for (const auto& world : config->Worlds) ids.push_back(world.Id);
  return ids;
}

}  // namespace

SaveGameCalls& SaveGame::Calls() {
  static SaveGameCalls calls;
  return calls;
}

// ActiveWorldData points into WorldData, so it has to be reset along with the map or it would
// dangle.
void SaveGame::ClearRecords() {
  GlobalData.reset();
  ActiveWorldData = nullptr;
  WorldData.clear();
  UnreadableWorldRecords.clear();
}

void SaveGame::Initialize() {
  SaveGameCalls& calls = Calls();
  Engine::Handle<SaveGame> self(this);
  Backend::Hooks().RegisterLoadingBlocker(LoadingText, [self] { return self && self->SaveGameLoaded; });

  std::optional<std::string> loginRecord = calls.LoginGlobalData ? calls.LoginGlobalData() : std::nullopt;
  if (loginRecord) {
    ::Scripts::GlobalData data;
    // A failed Read alone does not end loading: if the text is still a JSON object, data is used
    // as Read left it. Only text that is no JSON object stops here, before GlobalData is assigned
    // or any world is requested.
    if (!Records::Read(*loginRecord, data, "GlobalData")) {
      Engine::Fields::Json probe;
      if (!Engine::Fields::ParseJson(*loginRecord, probe, "GlobalData") || !probe.is_object()) {
        // An account record we cannot read must not be replaced by a new one
        // at the next save: stop here, behind the loading blocker.
        Engine::Log::Error("The account record could not be read; nothing is saved over it");
        ShowLoadFailure();
        return;
      }
    }
    GlobalData = std::move(data);
  } else {
    GlobalData = ::Scripts::GlobalData::NewAccount();
  }
  RecordMigrations::MigrateStoreReceipts(*GlobalData);
  if (GlobalData->Version <= 2) UserMigration::ShowMigration = true;

  std::vector<std::string> keys = calls.ConfigWorldIds ? calls.ConfigWorldIds() : DefaultConfigWorldIds();
  // Visited worlds that the configuration does not list are requested too, so their records are
  // still loaded; ids already in the list are not added twice.
  for (const auto& id : GlobalData->VisitedWorlds)
    if (std::find(keys.begin(), keys.end(), id) == keys.end()) keys.push_back(id);

  if (!calls.GetUserData) {
    Engine::Log::Error("SaveGame: no backend call is installed for the world records");
    return;
  }
  calls.GetUserData(
      keys, [self](const SaveGameCalls::DataMap& records) { if (self) self->OnWorldRecordsLoaded(records); },
      [self](const std::string& error) { if (self) self->OnWorldRecordsFailed(error); });
}

// Each record is judged on its own, so one unreadable world does not stop the others from loading.
// A requested world that is absent from the reply gets no entry in WorldData here.
void SaveGame::OnWorldRecordsLoaded(const std::map<std::string, std::string>& records) {
  for (const auto& [key, text] : records) {
    ::Scripts::WorldData data;
    Engine::Fields::Json probe;
    if (!Engine::Fields::ParseJson(text, probe, "WorldData " + key) || !probe.is_object()) {
      Engine::Log::Error(fmt::format(
          "The world record {} could not be read; the world starts afresh and the record is kept as it is", key));
      UnreadableWorldRecords.insert(key);
      continue;
    }
    Engine::Fields::FromJson(probe, data, "WorldData " + key);
    if (RecordMigrations::LacksStartTimes(data)) {
      // A record from before the start times existed. Its progress is still
      // good, and the account record must not be thrown away for it: keep
      // both and give the world the start time it lacks.
      Engine::Log::Warning(fmt::format("The world record {} has no start times; it is kept and dated now", key));
      data.RealStartTime = Orrindale::OrrTime::GetTime();
    }
    RecordMigrations::NumberGeneratorSlots(data);
    WorldData[key] = std::move(data);
  }
  // Set even when some records were unreadable; those worlds are only barred from being written.
  SaveGameLoaded = true;
}

void SaveGame::OnWorldRecordsFailed(const std::string& errorReport) {
  Engine::Log::Error("Failed to get world save data:\n " + errorReport);
  SaveGameLoaded = false;
  ShowLoadFailure();
}

void SaveGame::ShowLoadFailure() {
  Backend::Hooks().ShowPopUpWithReport("Server Issue",
                                       "Failed to get Save Data. Please Restart or report if the problem persists",
                                       "Restart", "saved-data-failed", [] { Backend::Hooks().QuitApplication(); });
}

// The early return keeps a second call from starting another autosave routine beside the first.
void SaveGame::EnableSaving() {
  if (SavingEnabled) return;
  SavingEnabled = true;
  StartRoutine(AutosaveRoutine());
}

// The first save comes at least AutosaveSeconds after saving is enabled. A condition that does not
// hold delays the save instead of skipping it, and the next interval is counted from the save that
// finally ran.
Engine::Routine SaveGame::AutosaveRoutine() {
  co_await Engine::Wait::Seconds(AutosaveSeconds);
  for (;;) {
    co_await Engine::Wait::Until([this] { return AllowedToSave; });
    co_await Engine::Wait::Until([] { return Ask(Calls().ActiveWorldExists); });
    co_await Engine::Wait::Until([] { return Ask(Calls().ActiveWorldReady); });
    SaveToTitleData(false);
    co_await Engine::Wait::Seconds(AutosaveSeconds);
  }
}

// With force, a save goes ahead before EnableSaving, but the records, an active world and
// GameReady are still required. AllowedToSave is not looked at here; AutosaveRoutine and
// SaveOnLeave check it before calling.
void SaveGame::SaveToTitleData(bool force) {
  SaveGameCalls& calls = Calls();
  if (!GlobalData || !ActiveWorldData || !Ask(calls.GameReady)) return;
  if (!SavingEnabled && !force) return;
  if (!calls.UpdateUserData) {
    Engine::Log::Error("SaveGame: no backend call is installed for writing the records");
    return;
  }
  // Must run before the records are serialized below, or its changes to the active world would
  // miss this write.
  if (calls.BeforeSave) calls.BeforeSave(*ActiveWorldData);

  std::vector<std::pair<std::string, std::string>> entries;
  entries.emplace_back(GlobalSaveDataKey, Records::Write(*GlobalData));
  for (const auto& id : LoadedWorlds) {
    if (UnreadableWorldRecords.count(id)) continue;
    if (auto it = WorldData.find(id); it != WorldData.end()) entries.emplace_back(id, Records::Write(it->second));
  }

  // Rounds up: 10 entries give (10 + 9) / 10 = 1 request and 23 give 3. The account entry is
  // always present, so there is at least one.
  const int chunks = static_cast<int>((entries.size() + MaxKeysPerWrite - 1) / MaxKeysPerWrite);
  chunkedSaves = chunks;
  savesConfirmed = 0;
  IsSaving = true;

  // Every request of every write counts: IsSaving clears only once nothing is
  // in flight, so a failed chunk does not let queued calls past the others.
  auto write = std::make_shared<WriteState>();
  write->Chunks = chunks;
  // A new write may start while an older one is still waiting for replies. Each write's callbacks
  // share their own WriteState, so a late reply adds to the write it belongs to and leaves
  // savesConfirmed to the latest one.
  latestWrite_ = write;
  Engine::Handle<SaveGame> self(this);
  auto finish = [self](bool ok, const std::shared_ptr<WriteState>& state, const std::string& error) {
    if (!self) return;
    --self->requestsInFlight_;
    if (ok) {
      ++state->Confirmed;
      if (state == self->latestWrite_) self->savesConfirmed = state->Confirmed;
    } else {
      // A failed request is not sent again, but the next save writes the records anew.
      Engine::Log::Error("Error updating title data: " + error);
    }
    self->IsSaving = self->requestsInFlight_ > 0;
  };
  for (size_t start = 0; start < entries.size(); start += MaxKeysPerWrite) {
    SaveGameCalls::DataMap chunk;
    for (size_t i = start; i < std::min(entries.size(), start + MaxKeysPerWrite); ++i) chunk.insert(entries[i]);
    // Counted before the call, so a reply delivered during the call already finds its request in
    // the count.
    ++requestsInFlight_;
    calls.UpdateUserData(
        chunk, [finish, write] { finish(true, write, {}); },
        [finish, write](const std::string& error) { finish(false, write, error); });
  }
}

// Telemetry is flushed even when saving is not allowed. The save is not forced, so nothing is
// written on leaving before EnableSaving has run.
void SaveGame::SaveOnLeave() {
  if (Calls().FlushTelemetryEvents) Calls().FlushTelemetryEvents();
  if (AllowedToSave) SaveToTitleData(false);
}

void SaveGame::OnApplicationPause(bool paused) {
  if (paused) SaveOnLeave();
}

void SaveGame::OnApplicationQuit() { SaveOnLeave(); }

}  // namespace Scripts
