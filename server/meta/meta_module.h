#pragma once
// Server functions of the meta features that are not a world's run:
// "socialLinkClicked" {Name, Amount} pays a social page's one-time reward
// from the server's link table (server/meta/social_links.h), once per player
// and link; a repeat gets the stored reply, an Amount other than the table's
// is refused. "GrantVIPReward" and "GetSubReward": server/meta/timed_rewards.h.
#include "server/server_module.h"

namespace Server {

class MetaModule final : public ServerModule {
 public:
  std::string_view Name() const override { return "meta"; }
  std::vector<Migration> Migrations() const override;
  void Register(ModuleRegistry& registry) override;
};

}  // namespace Server
