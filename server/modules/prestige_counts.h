#pragma once
// The prestige count of each world that server code may act on for a player.
//
// The server's own count (kept by the run module) holds for every world it has
// counted a prestige of. Prestiges from before it kept one live only in the
// account record, which the client writes itself: that is read bounded by
// the configuration (worlds that do not exist are dropped and a count is held
// to the world's last prestige row). Every grant computed from prestige
// counts goes through this one function.
#include <map>
#include <string>

#include "backend/records/global_data.h"
#include "server/server_module.h"

namespace Server {

// World id -> the last prestige that has configuration rows.
using LastPrestigeRows = std::map<std::string, int>;

// Reads the "WorldPrestige" table's JSON text; worlds with no rows are absent.
LastPrestigeRows ReadLastPrestigeRows(const std::string& worldPrestigeTable);

std::map<std::string, int> TrustedPrestigeCounts(RequestContext& ctx, const Scripts::GlobalData& accountRecord,
                                                 const LastPrestigeRows& bounds);

}  // namespace Server
