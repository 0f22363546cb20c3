#pragma once
// Title data: the configuration folder's "title_data.json" (read once) under
// the rows of the title_data table.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/server_module.h"

namespace Server::Accounts {

class TitleDataSource {
 public:
  // Key -> text for `keys` (every key when empty). Safe from several threads.
  Json Read(RequestContext& ctx, const std::vector<std::string>& keys);

 private:
  const std::map<std::string, std::string>& FileTitleData(const ServerSettings& settings);

  std::mutex mutex_;
  std::optional<std::map<std::string, std::string>> fileTitleData_;
};

}  // namespace Server::Accounts
