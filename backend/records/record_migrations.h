#pragma once
// Bringing saved records of older formats up to date when they are loaded.
#include "backend/records/global_data.h"
#include "backend/records/world_data.h"

namespace Scripts::RecordMigrations {

// Version 0 kept purchases as a bare id list; each id becomes a receipt of an
// unknown world and time (-1). Version becomes 1. False when nothing was due.
bool MigrateStoreReceipts(GlobalData& data);

// Version 0 world records predate slot ids: each generator takes its list
// index. Version becomes 1. False when nothing was due.
bool NumberGeneratorSlots(WorldData& data);

// Records written before the start times existed have both at exactly 0.
bool LacksStartTimes(const WorldData& data);

}  // namespace Scripts::RecordMigrations
