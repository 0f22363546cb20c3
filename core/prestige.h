#pragma once
// Prestige: the world's prestige count and the prestige in progress. The
// prestige flow itself (the server call, the reset, the screens) comes with
// the prestige work; start-up and the world load need only what is here.
#include <functional>
#include <string>

#include "toolkit/singleton.h"

namespace Scripts {

class Prestige : public Orrindale::Singleton<Prestige> {
 public:
  bool PrestigeInProgress = false;

  // The prestige count of the active world (0 without a record).
  static int CurrentPrestige();
  // Per-world set-up, called by World::Initialize.
  void WorldInitialize() {}
  // Replays or runs a prestige. Not built yet: logs and leaves the
  // "PRESTIGE_STATUS" preference for the prestige work to settle.
  void PrestigeMethod(std::function<void()> done, bool retry);
};

}  // namespace Scripts
