#pragma once
// Versioned schema steps per module, recorded in the table schema_versions.
#include <string_view>
#include <vector>

#include "server/server_module.h"

namespace Server {

// Applies every step of `migrations` above the module's recorded version, each
// in its own transaction with the version bump. False at the first failing step
// (which leaves nothing of itself behind).
bool ApplyMigrations(Engine::Sql::Database& db, std::string_view module, const std::vector<Migration>& migrations);
int SchemaVersion(Engine::Sql::Database& db, std::string_view module);

}  // namespace Server
