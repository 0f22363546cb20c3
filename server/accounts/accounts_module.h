#pragma once
// Accounts: logins (device, platform account, custom id), device links,
// player data, read-only player data, title data and the player profile.
#include <optional>
#include <string>

#include "server/server_module.h"

namespace Server {

class AccountsModule final : public ServerModule {
 public:
  std::string_view Name() const override { return "accounts"; }
  std::vector<Migration> Migrations() const override;
  void Register(ModuleRegistry& registry) override;

 private:
  // Title data from the configuration folder's "title_data.json" (key -> text),
  // read once, over the rows of the title_data table.
  const std::map<std::string, std::string>& FileTitleData(const ServerSettings& settings);
  std::optional<std::map<std::string, std::string>> fileTitleData_;
};

// Adds a tag to a player's profile (tools and tests; no client request writes tags).
bool AddPlayerTag(Engine::Sql::Database& db, const std::string& playerId, const std::string& tag);
bool SetTitleData(Engine::Sql::Database& db, const std::string& key, const std::string& value);

}  // namespace Server
