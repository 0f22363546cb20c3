#pragma once
// Accounts: logins (device, platform account, custom id), device links,
// player data, read-only player data, title data and the player profile.
#include <memory>
#include <string>

#include "server/server_module.h"

namespace Server {

namespace Accounts {
class TitleDataSource;
}

// Each request's handler is a named function of its own (account_handlers.h).
class AccountsModule final : public ServerModule {
 public:
  AccountsModule();
  ~AccountsModule() override;
  std::string_view Name() const override { return "accounts"; }
  std::vector<Migration> Migrations() const override;
  void Register(ModuleRegistry& registry) override;

 private:
  std::unique_ptr<Accounts::TitleDataSource> titleData_;
};

// Adds a tag to a player's profile (tools and tests; no client request writes tags).
bool AddPlayerTag(Engine::Sql::Database& db, const std::string& playerId, const std::string& tag);
bool SetTitleData(Engine::Sql::Database& db, const std::string& key, const std::string& value);

}  // namespace Server
