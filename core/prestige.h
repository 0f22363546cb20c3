#pragma once
// Prestige ends a run of a world: the run's lifetime views become
// subscribers, the world's record is dropped, its count goes up by one and
// the world loads again from scratch, with a reward from the server.
//
// The server keeps the count too and answers "Prestige" once per count: a
// repeat gets the stored reply. So a prestige whose reply never arrived is
// sent again at the next start (the record in core/prestige_status.h), and
// one that already took place is only cleared.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/config/world_config.h"
#include "backend/records/world_data.h"
#include "backend/wire/run_wire.h"
#include "core/prestige_status.h"
#include "engine/core/routine.h"
#include "toolkit/event.h"
#include "toolkit/singleton.h"

namespace Scripts {

class Prestige : public Orrindale::Singleton<Prestige> {
 public:
  using Action = std::function<void()>;
  using PrestigeRequest = Backend::PrestigeRequest;
  static constexpr const char* FunctionName = "Prestige";
  static constexpr const char* SubscriberCurrency = "SU";

  // The active world's count. During a prestige it keeps the count the run
  // had until the world reloads at the new one.
  int32_t CurrentPrestige = 0;
  bool PrestigeInProgress = false;  // while set the frame loop leaves the world alone
  std::optional<Configs::WorldPrestigeConfigs> PrestigeConfig;
  Orrindale::Event<> PrestigeFinished;
  static inline int32_t MainWorldPrestige = -1;

  // The saved count of a world (0 when the account has none).
  static int32_t SavedPrestigeCount(const std::string& worldId);

  // Per-world set-up, called by World::Initialize.
  void WorldInitialize();
  // The active world's collections the server confirmed reach the prestige row's cost.
  bool CanPrestige() const;
  // Goals of `record` collected and confirmed by the server (a collection
  // still waiting keeps its goal's record).
  static int32_t ConfirmedCollections(const WorldData& record);
  // (collected missions, prestige cost) for the prestige bar.
  std::pair<int32_t, int32_t> GetProgress() const;
  // Runs a prestige; `retry` replays the one the status record holds. A call
  // while one runs does nothing.
  void PrestigeMethod(Action done, bool retry);
  // Start-up: settles a prestige left waiting by the last run.
  void ReplayPending();

  // What the running prestige is at (tests and the loading screen read it).
  bool WaitingForServer() const { return waitingForServer_; }
  bool LoadingWorld() const { return loadingWorld_; }

 private:
  Engine::Routine PrestigeRoutine(Action done);
  void OnServerReply(const Backend::RunGrantResponse& reply, bool retry);
  std::string PlayerId() const;

  // One prestige's state, set up by PrestigeMethod.
  double totalViews_ = 0;
  int32_t addedSubs_ = 0;
  int32_t previousTotalSubs_ = 0;
  bool loadingWorld_ = false;
  bool waitingForServer_ = false;
  std::optional<Backend::RunGrantResponse> reply_;
  std::optional<PrestigeStatusRecord> replaying_;
};

}  // namespace Scripts
