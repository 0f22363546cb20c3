#pragma once
// "GrantWorldCharacter" {WorldId} -> {CharacterId}: the backend character of a
// world that needs one, made once per player and world (asking again returns
// the same id). The WorldId is a world of the live configuration or a weekly
// event's save id with its ";" sent as "_" ("<week>_<year>_<world id>");
// anything else is refused, and a player keeps at most
// MaxCharactersPerPlayer characters, so the table cannot be grown at will.
#include <string_view>

#include "backend/config/config_tables.h"
#include "server/server_module.h"

namespace Server::WorldCharacters {

inline constexpr size_t MaxWorldIdLength = 96;
inline constexpr int64_t MaxCharactersPerPlayer = 256;

// The configured world a character request names, or nullptr.
const Scripts::Configs::WorldConfig* RequestedWorld(const Scripts::Configs::ConfigTables& tables,
                                                    std::string_view worldId);

void Register(ModuleRegistry& registry);

}  // namespace Server::WorldCharacters
