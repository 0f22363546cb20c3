#pragma once
// The in-app debug console: a small HTTP server for developers, with routes
// given as regular expressions. It listens on loopback only. Handlers run on
// the game's main thread (the request waits for the next frame's drain).
#include <functional>
#include <memory>
#include <regex>
#include <string>

namespace Orrindale::Dev {

struct DebugRequestContext {
  std::string Method;
  std::string Path;
  std::string Body;
  int Status = 200;
  std::string ContentType = "text/plain";
  std::string Response;
};

class DebugConsole {
 public:
  using Route = std::function<void(DebugRequestContext& context)>;

  static constexpr double HandlerWaitSeconds = 2;

  // `port` 0 picks a free one. Loopback only; false when it cannot listen.
  static bool Start(int port = 0);
  static void Stop();
  static bool Running();
  static int Port();
  static void AddRoute(const std::string& pattern, Route route);
  static void ClearRoutes();
};

}  // namespace Orrindale::Dev
