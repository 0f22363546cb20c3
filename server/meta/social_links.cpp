/*
 * Loads the table of social links and their rewards from a folder's JSON file and looks links up
 * by name. For reads the file on the first request for a folder, hands the text to Read for
 * checking and keeps the result for the life of the process, so later edits to the file are not
 * seen. Bad rows are logged and skipped one by one, while a file that is missing or not a list
 * gives an empty table.
 */
#include "server/meta/social_links.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace Server {

using Json = nlohmann::json;

SocialLinks SocialLinks::Read(std::string_view tableJson) {
  SocialLinks table;
  // Parsing with exceptions off turns malformed text into a discarded value, which is no array and
  // so takes the error path below.
  const Json rows = Json::parse(tableJson, nullptr, false);
  if (!rows.is_array()) {
    Engine::Log::Error("The social links table is not a JSON list; no link pays a reward");
    return table;
  }
  for (const Json& row : rows) {
    // A missing member, one of another type, or a row that is no object gives an empty string,
    // which the check below rejects.
    auto text = [&](const char* name) {
      return row.is_object() && row.contains(name) && row[name].is_string() ? row[name].get<std::string>() : "";
    };
    SocialLink link{text("Name"), text("Link"), 0};
    // The range is tested on the 64-bit value, so the later narrowing to 32 bits can't change it.
    // A fraction such as 5.0 is no integer and fails.
    const bool amountOk = row.is_object() && row.contains("RewardAmount") && row["RewardAmount"].is_number_integer() &&
                          row["RewardAmount"].get<int64_t>() >= 1 && row["RewardAmount"].get<int64_t>() <= 10000;
    // Find searches the rows accepted so far, so of two rows with one Name the first stays.
    if (link.Name.empty() || link.Link.empty() || !amountOk || table.Find(link.Name)) {
      Engine::Log::Error("Left out a social link without a unique Name, a Link and a RewardAmount from 1 to 10000: " +
                         row.dump().substr(0, 120));
      continue;
    }
    link.RewardAmount = row["RewardAmount"].get<int32_t>();
    table.links_.push_back(std::move(link));
  }
  return table;
}

std::shared_ptr<const SocialLinks> SocialLinks::For(const std::string& configFolder) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const SocialLinks>> cache;
  // Held while the file is read as well, so threads asking together for a new folder load it once.
  std::lock_guard lock(mutex);
  auto& entry = cache[configFolder];
  if (!entry) {
    // With no folder given, this empty list is parsed and the table is empty without an error in
    // the log.
    std::string text = "[]";
    if (!configFolder.empty()) {
      std::ifstream in(configFolder + "/social_links.json");
      if (in) {
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
      } else {
        Engine::Log::Error("No social_links.json in " + configFolder + "; no link pays a reward");
      }
    }
    entry = std::make_shared<const SocialLinks>(Read(text));
  }
  return entry;
}

// Exact, case-sensitive match; the pointer is valid only as long as the table it came from.
const SocialLink* SocialLinks::Find(std::string_view name) const {
  for (const SocialLink& link : links_)
    if (link.Name == name) return &link;
  return nullptr;
}

}  // namespace Server
