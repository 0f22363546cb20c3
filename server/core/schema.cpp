/*
 * Brings one module's tables up to the newest step this server knows. The step list and the
 * recorded version are both checked before any step runs, then the missing steps are applied in
 * ascending order. Each commits together with its version number, so a later run resumes after the
 * last one that succeeded.
 */
#include "server/core/schema.h"

#include <algorithm>

#include "engine/core/log.h"

namespace Server {

int SchemaVersion(Engine::Sql::Database& db, std::string_view module) {
  auto st = db.Prepare("SELECT version FROM schema_versions WHERE module = ?1");
  st.Bind(1, module);
  // A module without a row is at version 0, which makes step 1 its first.
  return st.Step() ? static_cast<int>(st.Int(0)) : 0;
}

bool ApplyMigrations(Engine::Sql::Database& db, std::string_view module, const std::vector<Migration>& migrations) {
  if (!db.Exec("CREATE TABLE IF NOT EXISTS schema_versions (module TEXT PRIMARY KEY, version INTEGER NOT NULL)")) {
    Engine::Log::ErrorF("Server schema: cannot create schema_versions: {}", db.LastError());
    return false;
  }
  std::vector<const Migration*> steps;
  for (const auto& m : migrations) steps.push_back(&m);
  std::sort(steps.begin(), steps.end(), [](auto* a, auto* b) { return a->Version < b->Version; });
  for (size_t i = 0; i < steps.size(); ++i) {
    // Rejects gaps, duplicates and a wrong start alike: for 1, 2, 2 the third step should be 3.
    // Past this loop, the step count equals the newest version.
    if (steps[i]->Version != static_cast<int>(i) + 1) {
      Engine::Log::ErrorF("Server schema: module {} has steps that are not numbered 1, 2, 3, ...", module);
      return false;
    }
  }
  const int current = SchemaVersion(db, module);
  // A database written by a newer server is refused rather than used with a schema this one does
  // not know.
  if (current > static_cast<int>(steps.size())) {
    Engine::Log::ErrorF("Server schema: database has {} version {}, this server knows only {}", module, current,
                        steps.size());
    return false;
  }
  for (const Migration* step : steps) {
    // With 5 steps and a recorded version of 3, only 4 and 5 run.
    if (step->Version <= current) continue;
    Engine::Sql::Transaction tx(db);
    if (!tx.Active()) {
      Engine::Log::ErrorF("Server schema: cannot begin a transaction: {}", db.LastError());
      return false;
    }
    if (!step->Sql.empty() && !db.Exec(step->Sql)) {
      Engine::Log::ErrorF("Server schema: {} step {} failed: {}", module, step->Version, db.LastError());
      return false;
    }
    // Runs after the step's SQL and in the same transaction, so it can use tables that SQL has
    // just created.
    if (step->Apply && !step->Apply(db)) {
      Engine::Log::ErrorF("Server schema: {} step {} failed", module, step->Version);
      return false;
    }
    auto st = db.Prepare(
        "INSERT INTO schema_versions (module, version) VALUES (?1, ?2) "
        "ON CONFLICT(module) DO UPDATE SET version = excluded.version");
    st.Bind(1, module).Bind(2, static_cast<int64_t>(step->Version));
    // Written before the commit, so the schema change and its number are stored together or not at
    // all.
    if (!st.Run() || !tx.Commit()) {
      Engine::Log::ErrorF("Server schema: cannot record {} version {}", module, step->Version);
      return false;
    }
  }
  return true;
}

}  // namespace Server
