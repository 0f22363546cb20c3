#include "core/prestige.h"

#include "backend/save_game.h"
#include "core/worlds.h"
#include "engine/core/log.h"

namespace Scripts {

int Prestige::CurrentPrestige() {
  const Worlds* worlds = Worlds::Instance();
  if (!worlds || !worlds->ActiveWorldConfig || !SaveGame::GlobalData) return 0;
  const auto& counts = SaveGame::GlobalData->WorldIdToPrestigeCount;
  auto it = counts.find(worlds->ActiveWorldConfig->Id);
  return it == counts.end() ? 0 : it->second;
}

void Prestige::PrestigeMethod(std::function<void()> done, bool retry) {
  Engine::Log::Warning(std::string("Prestige is not available in this build") + (retry ? " (replay skipped)" : ""));
  if (done) done();
}

}  // namespace Scripts
