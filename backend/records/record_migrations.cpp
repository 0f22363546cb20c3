/*
 * Upgrades loaded records in place, with Version as the guard that makes a second run change
 * nothing.
 */
#include "backend/records/record_migrations.h"

namespace Scripts::RecordMigrations {

bool MigrateStoreReceipts(GlobalData& data) {
  if (data.Version > 0) return false;
  for (const auto& itemId : data.StoreData.PurchaseHistory)
    data.StoreData.Receipts.push_back(PurchaseReceipt{itemId, "Unknown", -1});
  // Stops at 1, not CurrentVersion: versions 1 and 2 mark accounts whose migration reward is still
  // ahead.
  data.Version = 1;
  return true;
}

bool NumberGeneratorSlots(WorldData& data) {
  if (data.Version > 0) return false;
  for (size_t i = 0; i < data.Generators.size(); ++i) data.Generators[i].SlotId = static_cast<int>(i);
  data.Version = WorldData::CurrentVersion;
  return true;
}

bool LacksStartTimes(const WorldData& data) { return data.GameStartTime == 0.0 && data.RealStartTime == 0.0; }

}  // namespace Scripts::RecordMigrations
