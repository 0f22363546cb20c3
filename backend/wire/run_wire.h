#pragma once
// Requests and replies of a world's run: mission collection and prestige.
// Shared by the game and the local backend.
#include <cstdint>
#include <string>

#include "backend/call_layer/default_parameters.h"
#include "backend/call_layer/grant_items_response.h"
#include "engine/fields/fields.h"

namespace Backend {

// "CompleteAndCollectMission".
struct MissionCompleteRequest : DefaultParameters {
  std::string MissionId;
  double MissionProgress = 0;

  VH_FIELDS_EXTENDS(MissionCompleteRequest, DefaultParameters, MissionId, MissionProgress)
};

// "Prestige".
struct PrestigeRequest : DefaultParameters {
  uint32_t Seed = 0;
  double TotalViews = 0;

  VH_FIELDS_EXTENDS(PrestigeRequest, DefaultParameters, Seed, TotalViews)
};

// The reply of both: what was granted, plus the run's state as the server
// keeps it. `Replayed` is set when the request had been handled before and
// this is its stored reply: the grant is already in the inventory the game
// fetched at start, so a game that re-sends after a lost reply only shows it.
struct RunGrantResponse : GrantItemsResponse {
  bool Replayed = false;
  int32_t PrestigeCount = 0;     // the world's count after the request
  int32_t CollectedMissions = 0; // missions collected in the current run, after the request
  int32_t Subscribers = 0;       // "Prestige": the subscribers it deposited

  VH_FIELDS_EXTENDS(RunGrantResponse, GrantItemsResponse, Replayed, PrestigeCount, CollectedMissions, Subscribers)
};

}  // namespace Backend
