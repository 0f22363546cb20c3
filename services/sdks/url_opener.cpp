#include "services/sdks/url_opener.h"

#include <deque>
#include <mutex>

#include "engine/core/log.h"

namespace Orrindale::Sdk {
namespace {

std::mutex mutex;
std::deque<std::string>& Urls() {
  static std::deque<std::string> urls;
  return urls;
}

}  // namespace

void UrlOpener::Open(const std::string& url) {
  {
    std::lock_guard lock(mutex);
    Urls().push_back(url);
    while (Urls().size() > Capacity) Urls().pop_front();
  }
  // Mail links carry the player's logs: the log line keeps to the start.
  constexpr size_t shown = 80;
  Engine::Log::Info("Open URL: " + (url.size() > shown ? url.substr(0, shown) + "..." : url));
}

std::vector<std::string> UrlOpener::Opened() {
  std::lock_guard lock(mutex);
  return {Urls().begin(), Urls().end()};
}

void UrlOpener::Clear() {
  std::lock_guard lock(mutex);
  Urls().clear();
}

}  // namespace Orrindale::Sdk
