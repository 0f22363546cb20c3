// Raw bytes to the debug console's socket: the request line picks a route by
// regular expression and the handler runs on the game's main thread (here a
// thread that drains the main-thread queue). The console answers or closes
// and keeps answering.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_object.h"
#include "fuzz/loopback_socket.h"
#include "services/debug_console/debug_console.h"
#include "services/debug_console/scene_object_routes.h"

namespace {

bool Started() {
  static const bool started = [] {
    // A small scene for the object list, with names that need escaping.
    auto* root = Engine::SceneObject::Create("Root \"quoted\"");
    Engine::SceneObject::Create("Child\\\n\x01", root);
    Orrindale::Dev::SceneObjectRoutes::Register();
    Orrindale::Dev::DebugConsole::AddRoute("^/echo/([a-z]+)$", [](Orrindale::Dev::DebugRequestContext& c) {
      c.Response = c.Method + " " + c.Path + " " + std::to_string(c.Body.size());
    });
    if (!Orrindale::Dev::DebugConsole::Start(0)) std::abort();
    // The game's main thread: runs the handlers the console posts.
    std::thread([] {
      for (;;) {
        Engine::MainThread::WaitForWorkOrPost(0.05);
        Engine::MainThread::Drain();
      }
    }).detach();
    return true;
  }();
  return started;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsoleEnabled(false);
  Started();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Started();
  const int fd = FuzzSupport::Connect(Orrindale::Dev::DebugConsole::Port());
  if (fd < 0) std::abort();
  FuzzSupport::SendAll(fd, std::string_view(reinterpret_cast<const char*>(data), size));
  ::shutdown(fd, SHUT_WR);
  (void)FuzzSupport::ReadUntilClosed(fd, 15, 16 << 20);
  FuzzSupport::Close(fd);
  return 0;
}
