// Saved records come back from the backend as text the game did not
// necessarily write. Reading any text must neither crash nor leave a record
// that does not survive its own write and read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backend/records/global_data.h"
#include "backend/records/record_migrations.h"
#include "backend/records/record_reader.h"
#include "backend/records/world_data.h"
#include "engine/core/log.h"

namespace {

template <class T>
void ReadWriteRead(std::string_view text) {
  T record;
  Scripts::Records::Read(text, record, "fuzzed record");
  if constexpr (std::is_same_v<T, Scripts::GlobalData>) Scripts::RecordMigrations::MigrateStoreReceipts(record);
  if constexpr (std::is_same_v<T, Scripts::WorldData>) Scripts::RecordMigrations::NumberGeneratorSlots(record);
  const std::string written = Scripts::Records::Write(record);
  T again;
  if (!Scripts::Records::Read(written, again, "rewritten record")) std::abort();
  if (Scripts::Records::Write(again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadWriteRead<Scripts::GlobalData>(text);
  ReadWriteRead<Scripts::WorldData>(text);
  return 0;
}
