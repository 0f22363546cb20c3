#pragma once
// Helpers the production handlers share: the live configuration tables and
// game settings of the server's folder (parsed once), and the player's
// server-held currency balances.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/call_layer/default_parameters.h"
#include "backend/config/config_tables.h"
#include "backend/game_settings_object.h"
#include "server/server_module.h"

namespace Server::Production {

std::shared_ptr<const Scripts::Configs::ConfigTables> Tables(const ServerSettings& settings);
std::shared_ptr<const Scripts::GameSettingsObject> Settings(const ServerSettings& settings);
// The game settings table as JSON (settings the game's record does not name).
const nlohmann::json& RawSettings(const ServerSettings& settings);

// The world a request names (its own id, else the configuration id), or nullptr.
const Scripts::Configs::WorldConfig* RequestWorld(const Scripts::Configs::ConfigTables& tables,
                                                  const Backend::DefaultParameters& args);
// True when the device keeps this currency (a world's views and their total):
// the server cannot debit or check it.
bool DeviceHeldCurrency(const Scripts::Configs::ConfigTables& tables, const std::string& currency);

std::optional<int64_t> Balance(RequestContext& ctx, const std::string& currency);
// Adds `delta` (negative to debit); false when it would go below 0 or the write failed.
bool AddCurrency(RequestContext& ctx, const std::string& currency, int64_t delta);

// Logs and fills the refusal; always false.
bool Refuse(FunctionResult& result, std::string message, bool reload = true);

}  // namespace Server::Production
