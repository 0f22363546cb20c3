// The log collector's two doors, the HTTP upload and the datagram, with any
// bytes: records are kept or refused, the store never grows past its cap,
// and the collector keeps answering. The first byte picks the door.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <httplib.h>

#include "engine/core/log.h"
#include "server/log_collector/log_collector.h"

namespace {

constexpr size_t kMaxRecords = 64;

struct Harness {
  Server::LogCollector Collector;
  std::unique_ptr<httplib::Client> Http;
  int Datagram = -1;
  std::string Token = Server::LogCollector::NewAccessToken();

  Harness() {
    Server::LogCollectorSettings settings;
    settings.AccessToken = Token;
    settings.MaxRecords = kMaxRecords;
    if (!Collector.Start(settings)) std::abort();
    Http = std::make_unique<httplib::Client>("127.0.0.1", Collector.HttpPort());
    Http->set_keep_alive(true);
    Http->set_read_timeout(10, 0);
    Datagram = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  }
};

Harness& TheHarness() {
  static Harness* h = new Harness();
  return *h;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsoleEnabled(false);
  TheHarness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Harness& h = TheHarness();
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    auto reply = h.Http->Post(("/?token=" + h.Token).c_str(), body, "application/x-ndjson");
    if (!reply) std::abort();  // no answer: the collector died or hung
    if (reply->status != 200 && reply->status != 400 && reply->status != 413) std::abort();
  } else if (body.size() <= 65000) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(h.Collector.DatagramPort()));
    ::sendto(h.Datagram, body.data(), body.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  if (h.Collector.Records().size() > kMaxRecords) std::abort();
  return 0;
}
