#pragma once
// The prestige count of each world that server code may act on for a player.
//
// Today the only record of a player's prestiges is the account record, which
// the client writes itself; it is read here bounded by the configuration:
// worlds that do not exist are dropped and a count is held to the world's
// last prestige row. When the server keeps its own count of each player's
// prestiges, read that here instead: every grant computed from prestige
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
