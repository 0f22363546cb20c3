// vidhouse-log-collector: receives the game's network log on loopback and
// prints each record as it arrives; GET /list?token=... lists what is kept.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "server/log_collector/log_collector.h"

namespace {

// The handler only sets this flag, as little else is allowed inside a signal handler; the loop in
// main polls it and does the actual stopping.
std::atomic<bool> gStop{false};
void OnSignal(int) { gStop = true; }

void PrintHelp() {
  std::puts(
      "Usage: vidhouse-log-collector [--http PORT] [--datagram PORT]\n"
      "  --http PORT       HTTP port for uploads and the listing (default 8070)\n"
      "  --datagram PORT   datagram port (default 5050)\n"
      "Environment: VIDHOUSE_LOG_COLLECTOR_TOKEN, the access token (at least 16 characters) the game sends.\n"
      "The game finds it with VIDHOUSE_LOG_COLLECTOR=127.0.0.1:HTTP:DATAGRAM and the same token.\n"
      "Listens on loopback only.");
}

// Writes `port` only on success, so a failed parse leaves the default in place. The whole text
// must be a number: "80x" and "" fail, while 0 passes.
bool ParsePort(const char* text, int& port) {
  if (!text) return false;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || value < 0 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Server::LogCollectorSettings settings;
  settings.HttpPort = 8070;
  settings.DatagramPort = 5050;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Null when the option is the last argument; ParsePort refuses null, so a missing value ends
    // in the bad option message.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    }
    if (arg == "--http" && ParsePort(value, settings.HttpPort)) {
      ++i;
      continue;
    }
    if (arg == "--datagram" && ParsePort(value, settings.DatagramPort)) {
      ++i;
      continue;
    }
    // Reached by unknown options and by known ones whose value did not parse.
    std::fprintf(stderr, "vidhouse-log-collector: bad option %s (see --help)\n", argv[i]);
    return 2;
  }
  const char* token = std::getenv("VIDHOUSE_LOG_COLLECTOR_TOKEN");
  // Checked before the collector starts; a missing or short token exits with 2 like a bad option,
  // while a failed start exits with 1.
  if (!token || std::string_view(token).size() < 16) {
    std::fprintf(stderr, "vidhouse-log-collector: set VIDHOUSE_LOG_COLLECTOR_TOKEN (at least 16 characters)\n");
    return 2;
  }
  settings.AccessToken = token;
  Server::LogCollector collector;
  if (!collector.Start(settings)) return 1;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  int64_t shown = 0;
  while (!gStop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int64_t received = 0;
    const auto records = collector.Records(&received);
    // The growth of the count since the last poll says how many records at the end of the list are
    // new, capped at the list's size so the index below cannot go under zero. With 500 shown, 520
    // received and 8 in the list, the last 8 are printed and the other 12 are passed over.
    const int64_t fresh = std::min<int64_t>(received - shown, static_cast<int64_t>(records.size()));
    for (size_t i = records.size() - static_cast<size_t>(fresh); i < records.size(); ++i)
      std::printf("%s\n", records[i].dump().c_str());
    shown = received;
    // Output to a pipe or file is buffered, so without this records would not show up as they
    // arrive.
    std::fflush(stdout);
  }
  collector.Stop();
  return 0;
}
