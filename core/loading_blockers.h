#pragma once
// Named readiness checks that start-up waits on. The names are the loading
// texts the player sees while start-up waits for them.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Scripts {

class LoadingBlockers {
 public:
  using Check = std::function<bool()>;

  // A name registered twice asserts; the new check replaces the old one in place.
  static void RegisterLoader(std::string name, Check check);
  // True when every registered check holds; remembers the first that does not.
  static bool IsReady();
  // Name of the first blocker the last IsReady() found not ready.
  static const std::string& LastChecked();
  // Every blocker whose check fails now, in registration order.
  static std::vector<std::string> NotReady();
  // Game::Reload drops every blocker; services register theirs again.
  static void Clear();
  static const std::vector<std::pair<std::string, Check>>& AllLoaders();
};

}  // namespace Scripts
