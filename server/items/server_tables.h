#pragma once
// The configuration tables the server opens bundles and prices rank-ups
// with, parsed once per published version through the same loader the game
// uses, and immutable afterwards (handlers on any thread share them).
#include <memory>
#include <optional>

#include "backend/config/config_tables.h"
#include "server/server_module.h"

namespace Server {

struct PublishedTables {
  int Live = 0;
  std::optional<int> Staged;
  // Parsed tables of each published version.
  std::shared_ptr<const Scripts::Configs::ConfigTables> LiveTables;
  std::shared_ptr<const Scripts::Configs::ConfigTables> StagedTables;
  std::string MainWorldId;  // from the game settings table

  // The tables of `version`, or nullptr when the server does not publish it.
  std::shared_ptr<const Scripts::Configs::ConfigTables> ForVersion(int version) const {
    if (version == Live) return LiveTables;
    if (Staged && version == *Staged) return StagedTables;
    return nullptr;
  }
};

// The tables of the settings' configuration folder (read once per folder).
const PublishedTables& ServerTables(const ServerSettings& settings);

// The room rows of a world at a prestige count: the last row set at or below
// it (as the game picks them); nullptr when the world has none.
const std::vector<Scripts::Configs::GeneratorSlotDefinition>* SlotRows(const Scripts::Configs::ConfigTables& tables,
                                                                        const Scripts::Configs::WorldConfig& world,
                                                                        int prestige);

// The server's currency codes that belong to the device (the worlds' soft and
// total-soft currencies, and "SOFT"): never stored or reported by the server.
bool IsDeviceHeldCurrency(const Scripts::Configs::ConfigTables* tables, const std::string& code);

}  // namespace Server
