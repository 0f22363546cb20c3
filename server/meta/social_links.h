#pragma once
// The maker's social pages and the one-time reward each pays: the table the
// follow-us window shows and the server pays from (content/config/
// social_links.json). Read once per configuration folder.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Server {

struct SocialLink {
  std::string Name;  // the key a player collects it under
  std::string Link;  // the page opened
  int32_t RewardAmount = 0;  // hard currency, paid once
};

class SocialLinks {
 public:
  // The table of the folder; empty (with an error logged) when it is missing or malformed.
  static std::shared_ptr<const SocialLinks> For(const std::string& configFolder);
  // Rows without a Name, a Link and a RewardAmount from 1 to 10,000 are left out.
  static SocialLinks Read(std::string_view tableJson);

  const SocialLink* Find(std::string_view name) const;
  const std::vector<SocialLink>& All() const { return links_; }

 private:
  std::vector<SocialLink> links_;
};

}  // namespace Server
