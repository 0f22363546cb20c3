/*
 * Runs an HTTP server on its own thread and hands each matched request to the main thread. The
 * route list is shared between threads and guarded by the mutex. Start and Stop manage the server,
 * its thread and the port, while routes outlive a restart until ClearRoutes.
 */
#include "services/debug_console/debug_console.h"

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"

namespace Orrindale::Dev {
namespace {

struct State {
  std::mutex Mutex;
  std::vector<std::pair<std::regex, DebugConsole::Route>> Routes;
  std::unique_ptr<httplib::Server> Http;
  std::thread Thread;
  int Port = -1;

  // A game that quits with the console still listening stops it here
  // (a thread still running at exit would end the process with an abort).
  ~State() {
    if (Http) Http->stop();
    if (Thread.joinable()) Thread.join();
  }
};

State& S() {
  static State s;
  return s;
}

void Answer(const httplib::Request& req, httplib::Response& res) {
  DebugConsole::Route route;
  {
    // The handler is copied out so that the lock is not held while it runs. Routes are tried in
    // the order added and the first match wins; regex_search also matches inside a path, so a
    // pattern needs ^ and $ to be exact.
    std::lock_guard lock(S().Mutex);
    for (const auto& [pattern, handler] : S().Routes)
      if (std::regex_search(req.path, pattern)) {
        route = handler;
        break;
      }
  }
  if (!route) {
    res.status = 404;
    res.set_content("no such route\n", "text/plain");
    return;
  }
  // Shared ownership matters on a timeout: the posted handler may still run after this function
  // has returned, and it writes to the context and the promise.
  auto context = std::make_shared<DebugRequestContext>();
  context->Method = req.method;
  context->Path = req.path;
  context->Body = req.body;
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  // Scene objects belong to the main thread: the handler runs there.
  Engine::MainThread::Post([route, context, done] {
    route(*context);
    done->set_value();
  });
  if (finished.wait_for(std::chrono::duration<double>(DebugConsole::HandlerWaitSeconds)) != std::future_status::ready) {
    res.status = 503;
    res.set_content("the game did not answer in time\n", "text/plain");
    return;
  }
  res.status = context->Status;
  res.set_content(context->Response, context->ContentType);
}

}  // namespace

bool DebugConsole::Start(int port) {
  Stop();
  State& s = S();
  s.Http = std::make_unique<httplib::Server>();
  s.Http->Get(".*", Answer);
  s.Http->Post(".*", Answer);
  // Loopback only: the console shows the game's inside to whoever can reach it.
  s.Port = port == 0 ? s.Http->bind_to_any_port("127.0.0.1") : (s.Http->bind_to_port("127.0.0.1", port) ? port : -1);
  if (s.Port <= 0) {
    Engine::Log::Error("Debug console: cannot listen on 127.0.0.1:" + std::to_string(port));
    s.Http.reset();
    return false;
  }
  // The port is already bound here, so a failure to listen has been reported before the thread
  // starts.
  s.Thread = std::thread([] { S().Http->listen_after_bind(); });
  // Waits up to about two seconds (2000 sleeps of 1 ms) for the server to come up.
  for (int i = 0; i < 2000 && !s.Http->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Engine::Log::Info("Debug console on http://127.0.0.1:" + std::to_string(s.Port));
  return true;
}

void DebugConsole::Stop() {
  State& s = S();
  if (s.Http) s.Http->stop();
  // The join must precede the reset, because the thread is still using the server until
  // listen_after_bind returns.
  if (s.Thread.joinable()) s.Thread.join();
  s.Http.reset();
  s.Port = -1;
}

bool DebugConsole::Running() { return S().Http != nullptr; }
int DebugConsole::Port() { return S().Port; }

void DebugConsole::AddRoute(const std::string& pattern, Route route) {
  std::lock_guard lock(S().Mutex);
  S().Routes.emplace_back(std::regex(pattern), std::move(route));
}

void DebugConsole::ClearRoutes() {
  std::lock_guard lock(S().Mutex);
  S().Routes.clear();
}

}  // namespace Orrindale::Dev
