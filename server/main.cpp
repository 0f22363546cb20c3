// vidhouse-server: the local backend as its own process.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "server/listen_address.h"
#include "server/local_server.h"

namespace {

// Set by the signal handler and polled by main's wait loop. It is atomic because the write can
// land at any moment while main is reading.
std::atomic<bool> gStop{false};

// Does nothing but store the flag: a handler may interrupt any code, even an allocation or a held
// lock, so the real shutdown is left to main.
void OnSignal(int) { gStop = true; }

// Each connection is a descriptor: take all the system allows us (idle
// connections give way to new ones when even that runs out).
void RaiseOpenFileLimit() {
  // Works by lifting the soft limit to the hard one, which needs no special rights: with soft 1024
  // and hard 4096 the process ends up with 4096. If the limit can't be read, or is already at its
  // maximum, nothing changes. A failing setrlimit is ignored, so the server then runs with the old
  // limit.
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

void PrintHelp() {
  std::puts(
      "Usage: vidhouse-server [options]\n"
      "  --listen HOST:PORT   loopback address to listen on: 127.x.x.x or [::1]\n"
      "                       (default 127.0.0.1:8420; port 0 = any free port)\n"
      "  --database PATH      SQLite database file (default vidhouse-backend.sqlite)\n"
      "  --content DIR        folder of content packages to serve\n"
      "  --config DIR         folder of configuration tables and title_data.json\n"
      "  --allow-default-sign-in-secret\n"
      "                       development only: accept platform sign-in codes signed with\n"
      "                       the built-in default secret (refused otherwise)\n"
      "  --help               show this text\n"
      "Environment: VIDHOUSE_SIGN_IN_SECRET, the secret shared with the game's platform sign-in.\n"
      "The server listens on loopback only.");
}

}  // namespace

int main(int argc, char** argv) {
  // Defaults go in before the options are read, so an option overrides its default and a repeated
  // option's last value wins.
  Server::ServerSettings settings;
  settings.Port = 8420;
  settings.AllowDefaultSignInSecret = false;
  settings.DatabasePath = "vidhouse-backend.sqlite";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument and moves i onto it, so the loop's own ++i steps past it: for
    // "--database a.sqlite" at i = 1, i becomes 2 and the loop goes on at 3. At the end of the
    // line it returns null and leaves i alone.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    }
    const char* v = nullptr;
    if (arg == "--listen") {
      std::string error;
      // The null test must come first, so that ParseListenOption gets a real string; the same test
      // then picks which message is printed.
      if (!(v = value()) || !Server::ParseListenOption(v, settings.ListenAddress, settings.Port, error)) {
        std::fprintf(stderr, "vidhouse-server: --listen %s: %s\n", v ? v : "", v ? error.c_str() : "needs HOST:PORT");
        return 2;
      }
      continue;
    }
    if (arg == "--allow-default-sign-in-secret") {
      settings.AllowDefaultSignInSecret = true;
      continue;
    }
    // With no value left this condition fails without moving i, as for the two options below, so
    // control falls through to the bad-option message, which then names the option itself.
    if (arg == "--database" && (v = value())) {
      settings.DatabasePath = v;
      continue;
    }
    if (arg == "--content" && (v = value())) {
      settings.ContentFolder = v;
      continue;
    }
    if (arg == "--config" && (v = value())) {
      settings.ConfigFolder = v;
      continue;
    }
    std::fprintf(stderr, "vidhouse-server: bad option %s (see --help)\n", argv[i]);
    // Exit codes: 2 for a bad command line, 1 for a server that could not start, 0 for help and
    // for a normal stop.
    return 2;
  }
  // Has to run before Start, so the higher limit is in force when the server begins to open
  // descriptors.
  RaiseOpenFileLimit();
  Server::LocalServer server;
  if (!server.Start(settings)) {
    std::fprintf(stderr, "vidhouse-server: could not start (see the log above)\n");
    return 1;
  }
  // Unset and empty count alike. This is only a warning: the server keeps running.
  if (const char* secret = std::getenv("VIDHOUSE_SIGN_IN_SECRET");
      (!secret || !*secret) && !settings.AllowDefaultSignInSecret) {
    std::fprintf(stderr,
                 "vidhouse-server: platform sign-in is refused: set VIDHOUSE_SIGN_IN_SECRET (or start with "
                 "--allow-default-sign-in-secret for development)\n");
  }
  // Until these calls a signal has its default effect and simply ends the process; from here on it
  // leads to the orderly Stop below.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("vidhouse-server: listening on %s (function host %s)\n", server.BaseUrl().c_str(),
              server.FunctionUrl().c_str());
  // Output to a pipe or file is buffered in blocks, so without the flush a parent process waiting
  // for the address, which it can't know in advance with port 0, might not see it while the loop
  // runs.
  std::fflush(stdout);
  while (!gStop && server.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Reached when a signal set the flag or the server stopped running; the loop notices either
  // within about 200 ms.
  server.Stop();
  return 0;
}
