#pragma once
// The one record of the signed-in player: written when a login reply arrives
// (and by the configuration for its version), read by every request and by
// every part of the game that needs the player id, the ticket or the player
// information. `BackendClient` owns it; nothing keeps a copy of its own, so a
// re-login's new ticket is what every later call sends.
#include <string>

#include <nlohmann/json.hpp>

#include "backend/call_layer/server_script_request.h"

namespace Backend {

struct Session {
  std::string PlayerId;
  std::string SessionTicket;
  EntityKey Entity;
  std::string EntityToken;
  int ConfigVersion = 0;            // the configuration version the device runs
  bool ForceDebugConfigs = false;   // a profile tag asks for the debug tables
  nlohmann::json PlayerInfo = nlohmann::json::object();  // the login's combined player information

  bool SignedIn() const { return !SessionTicket.empty(); }
};

}  // namespace Backend
