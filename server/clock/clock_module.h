#pragma once
// The server clock: "GetServerTime" answers {Time: Unix seconds}. It needs no
// session, since the game asks for it before the first world loads.
#include "server/server_module.h"

namespace Server {

class ClockModule final : public ServerModule {
 public:
  std::string_view Name() const override { return "clock"; }
  void Register(ModuleRegistry& registry) override;
};

}  // namespace Server
