/*
 * Merges two sources of title data into one answer. Read copies the map that FileTitleData loads
 * once, then lays the table's rows over it, so a row wins over a file entry with the same key.
 * Rows are queried on each call, whereas the file is not read again.
 */
#include "server/accounts/title_data_source.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace Server::Accounts {

const std::map<std::string, std::string>& TitleDataSource::FileTitleData(const ServerSettings& settings) {
  std::lock_guard lock(mutex_);
  if (fileTitleData_) return *fileTitleData_;
  // Set before the file is tried, so a missing folder, file or object leaves an empty map that
  // counts as loaded.
  fileTitleData_.emplace();
  if (settings.ConfigFolder.empty()) return *fileTitleData_;
  const auto path = std::filesystem::path(settings.ConfigFolder) / "title_data.json";
  std::ifstream in(path);
  if (!in) return *fileTitleData_;
  std::stringstream text;
  text << in.rdbuf();
  Json json = Json::parse(text.str(), nullptr, false);
  if (!json.is_object()) {
    Engine::Log::ErrorF("Server: {} is not a JSON object; title data from it is ignored", path.string());
    return *fileTitleData_;
  }
  for (const auto& [key, value] : json.items()) {
    (*fileTitleData_)[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return *fileTitleData_;
}

Json TitleDataSource::Read(RequestContext& ctx, const std::vector<std::string>& keys) {
  // A copy, since the rows below must not end up in the map shared between threads.
  std::map<std::string, std::string> all = FileTitleData(ctx.Settings);
  auto st = ctx.Db.Prepare("SELECT key, value FROM title_data");
  while (st.Step()) all[st.Text(0)] = st.Text(1);
  Json data = Json::object();
  for (const auto& [key, value] : all) {
    if (keys.empty() || std::find(keys.begin(), keys.end(), key) != keys.end()) data[key] = value;
  }
  return data;
}

}  // namespace Server::Accounts
