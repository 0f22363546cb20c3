/*
 * Collects JSON records sent to a loopback address and keeps the newest ones in memory for reading
 * back. Records arrive either as lines of an HTTP POST or as one UDP datagram apiece; both paths
 * go through ParseRecord and then Keep, which bounds the queue. Start checks the settings, opens
 * the datagram socket, binds HTTP and then launches the listening thread, while Close undoes all
 * of it and also cleans up after a Start that failed halfway. HTTP handlers, the datagram thread
 * and the caller share the record queue under one mutex, and the refusal count is atomic.
 */
#include "server/log_collector/log_collector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include <httplib.h>

#include "engine/core/log.h"

namespace Server {
namespace {

bool IsLoopback(const std::string& address) { return address == "127.0.0.1" || address == "::1" || address == "localhost"; }

// Compares without leaking where the first difference is.
bool SameToken(const std::string& given, const std::string& expected) {
  if (given.size() != expected.size()) return false;
  unsigned char diff = 0;
  // XOR gives zero only for equal bytes and OR keeps any set bit, so one mismatch anywhere
  // survives to the end: 'A' against 'B' leaves 3.
  for (size_t i = 0; i < given.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
  return diff == 0;
}

// A record line: a JSON object (shallow: records hold texts, numbers and flags only).
bool ParseRecord(std::string_view line, nlohmann::json& out) {
  // With exceptions turned off, malformed text yields a discarded value, which the object check
  // below turns away.
  out = nlohmann::json::parse(line, nullptr, false);
  if (!out.is_object()) return false;
  for (const auto& [key, value] : out.items())
    if (value.is_structured()) return false;
  return true;
}

// Senders choose the fields, so a missing key or one of another type is shown as "-" instead of
// throwing.
std::string ListingLine(const nlohmann::json& r) {
  auto text = [&](const char* key) {
    auto it = r.find(key);
    return it != r.end() && it->is_string() ? it->get<std::string>() : std::string("-");
  };
  auto number = [&](const char* key) {
    auto it = r.find(key);
    return it != r.end() && it->is_number() ? it->dump() : std::string("-");
  };
  return "#" + number("counter") + " [" + text("Level") + "] " + text("message") + "  (player " + text("PlayFabId") +
         ", version " + text("Version") + ", " + text("Device") + ", event " + text("EventID") + " x" +
         number("TotalEvents") + ", t=" + number("GameTime") + ")\n";
}

}  // namespace

// Settings are filled in before either thread starts and are only read afterwards. Records,
// Received and LastBody need Mutex.
struct LogCollector::Impl {
  LogCollectorSettings Settings;
  std::unique_ptr<httplib::Server> Http;
  std::thread HttpThread;
  int Port = -1;
  int DatagramFd = -1;
  // Written at Close, so the datagram thread stops at once instead of at its
  // next look at Running.
  int WakeFd = -1;
  int DatagramPort = -1;
  std::thread DatagramThread;
  std::atomic<bool> Running{false};
  mutable std::mutex Mutex;
  std::deque<nlohmann::json> Records;
  std::atomic<int64_t> Refused{0};
  // Counts every record ever kept, including those since pushed out or cleared.
  int64_t Received = 0;  // under Mutex
  std::string LastBody;

  // Drops the oldest records beyond the limit: with MaxRecords 3, a fourth record pushes out the
  // first while Received goes to 4.
  void Keep(nlohmann::json record) {
    std::lock_guard lock(Mutex);
    ++Received;
    Records.push_back(std::move(record));
    while (Records.size() > Settings.MaxRecords) Records.pop_front();
  }

  void InstallHandlers() {
    Http->set_payload_max_length(Settings.MaxBodyBytes);
    Http->Post("/", [this](const httplib::Request& req, httplib::Response& res) {
      if (!SameToken(req.get_param_value("token"), Settings.AccessToken)) {
        ++Refused;
        res.status = 401;
        res.set_content("wrong or missing token\n", "text/plain");
        return;
      }
      int accepted = 0;
      int refused = 0;
      std::string_view body = req.body;
      while (!body.empty()) {
        const size_t end = body.find('\n');
        const std::string_view line = body.substr(0, end);
        // The last line needs no trailing newline: when none is found, the rest of the body is the
        // line and the loop ends.
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        if (line.empty()) continue;
        nlohmann::json record;
        if (ParseRecord(line, record)) {
          Keep(std::move(record));
          ++accepted;
        } else {
          ++refused;
        }
      }
      Refused += refused;
      if (accepted > 0) {
        std::lock_guard lock(Mutex);
        // The whole body as sent, refused lines included, but only when at least one line was
        // kept.
        LastBody = req.body;
      }
      // A partly accepted body still gets 200, with both counts in the reply; 400 means that every
      // record line was refused. An empty body has nothing to refuse and gets 200.
      res.status = refused > 0 && accepted == 0 ? 400 : 200;
      res.set_content(nlohmann::json{{"accepted", accepted}, {"refused", refused}}.dump(), "application/json");
    });
    Http->Get("/list", [this](const httplib::Request& req, httplib::Response& res) {
      if (!SameToken(req.get_param_value("token"), Settings.AccessToken)) {
        res.status = 401;
        res.set_content("wrong or missing token\n", "text/plain");
        return;
      }
      std::string listing;
      std::lock_guard lock(Mutex);
      for (const auto& record : Records) listing += ListingLine(record);
      res.set_content(listing.empty() ? "no records yet\n" : listing, "text/plain; charset=utf-8");
    });
    // A too-large body gets httplib's 413 before any handler runs.
  }

  // On failure, descriptors opened so far stay in their fields, and Start releases them through
  // Close.
  bool OpenDatagram() {
    // A negative port turns datagrams off, which counts as success; DatagramPort then stays -1.
    if (Settings.DatagramPort < 0) return true;
    const bool v6 = Settings.ListenAddress == "::1";
    DatagramFd = socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (DatagramFd < 0) return false;
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (v6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
      a->sin6_family = AF_INET6;
      a->sin6_addr = in6addr_loopback;
      a->sin6_port = htons(static_cast<uint16_t>(Settings.DatagramPort));
      length = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&storage);
      a->sin_family = AF_INET;
      a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a->sin_port = htons(static_cast<uint16_t>(Settings.DatagramPort));
      length = sizeof *a;
    }
    if (bind(DatagramFd, reinterpret_cast<sockaddr*>(&storage), length) != 0) return false;
    // Port 0 lets the system pick one, so the real number is read back from the socket.
    if (getsockname(DatagramFd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return false;
    DatagramPort = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                            : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (WakeFd < 0) return false;
    DatagramThread = std::thread([this] { ReceiveDatagrams(); });
    return true;
  }

  void ReceiveDatagrams() {
    // Larger than any UDP payload, so a datagram is never cut short.
    std::string buffer(65536, '\0');
    while (Running) {
      pollfd p[2] = {{DatagramFd, POLLIN, 0}, {WakeFd, POLLIN, 0}};
      // Waits without a timeout. A wake through WakeFd alone lands in the continue, and the loop
      // condition then sees Running false.
      if (poll(p, 2, -1) <= 0 || !(p[0].revents & POLLIN)) continue;
      const ssize_t n = recv(DatagramFd, buffer.data(), buffer.size(), 0);
      if (n <= 0) continue;
      nlohmann::json record;
      if (ParseRecord(std::string_view(buffer.data(), static_cast<size_t>(n)), record))
        Keep(std::move(record));
      else
        ++Refused;
    }
  }

  // May be called repeatedly, or after a partial Start: each step checks whether there is
  // something to release.
  void Close() {
    Running = false;
    if (WakeFd >= 0) {
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = write(WakeFd, &one, sizeof one);
    }
    if (Http) Http->stop();
    if (HttpThread.joinable()) HttpThread.join();
    if (DatagramThread.joinable()) DatagramThread.join();
    // Closed only after the join, since the thread polls both descriptors until it ends.
    if (DatagramFd >= 0) close(DatagramFd);
    DatagramFd = -1;
    if (WakeFd >= 0) close(WakeFd);
    WakeFd = -1;
  }
};

LogCollector::LogCollector() : impl_(std::make_unique<Impl>()) {}
LogCollector::~LogCollector() { Stop(); }

bool LogCollector::Start(LogCollectorSettings settings) {
  Stop();
  // A fresh Impl drops the previous run's records and counters, even if the settings are then
  // refused. After a plain Stop they stay readable.
  impl_ = std::make_unique<Impl>();
  Impl& s = *impl_;
  if (!IsLoopback(settings.ListenAddress)) {
    Engine::Log::Error("Log collector: refusing to listen on " + settings.ListenAddress + " (loopback only)");
    return false;
  }
  if (settings.AccessToken.size() < 16) {
    Engine::Log::Error("Log collector: the access token must have at least 16 characters");
    return false;
  }
  s.Settings = std::move(settings);
  // Must come before OpenDatagram: the thread started there leaves its loop as soon as it sees
  // Running false.
  s.Running = true;
  if (!s.OpenDatagram()) {
    Engine::Log::Error("Log collector: cannot open the datagram port");
    s.Close();
    return false;
  }
  s.Http = std::make_unique<httplib::Server>();
  // Not the library's SO_REUSEPORT: a second collector on the port must fail, not share it.
  s.Http->set_socket_options([](socket_t sock) {
    // Lets a restarted collector bind again while old connections linger in TIME_WAIT.
    const int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  s.InstallHandlers();
  // Binding happens on the caller's thread, so Start itself can report a port that is taken. Port
  // 0 asks for any free one.
  s.Port = s.Settings.HttpPort == 0 ? s.Http->bind_to_any_port(s.Settings.ListenAddress)
                                    : (s.Http->bind_to_port(s.Settings.ListenAddress, s.Settings.HttpPort)
                                           ? s.Settings.HttpPort
                                           : -1);
  if (s.Port <= 0) {
    Engine::Log::ErrorF("Log collector: cannot listen on {}:{}", s.Settings.ListenAddress, s.Settings.HttpPort);
    s.Close();
    return false;
  }
  // The thread refers to the Impl on the heap, which must outlive it; Close joins it first.
  s.HttpThread = std::thread([&s] { s.Http->listen_after_bind(); });
  for (int i = 0; i < 2000 && !s.Http->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Engine::Log::DebugF("Log collector: listening on {}:{} (datagrams on {})", s.Settings.ListenAddress, s.Port,
                     s.DatagramPort);
  return true;
}

void LogCollector::Stop() {
  if (impl_) impl_->Close();
}

bool LogCollector::IsRunning() const { return impl_ && impl_->Running; }
int LogCollector::HttpPort() const { return impl_ ? impl_->Port : -1; }
int LogCollector::DatagramPort() const { return impl_ ? impl_->DatagramPort : -1; }

// The copy, oldest first, and the total are taken under one lock, so they agree. A null `received`
// is skipped.
std::vector<nlohmann::json> LogCollector::Records(int64_t* received) const {
  std::lock_guard lock(impl_->Mutex);
  if (received) *received = impl_->Received;
  return {impl_->Records.begin(), impl_->Records.end()};
}

std::string LogCollector::LastBody() const {
  std::lock_guard lock(impl_->Mutex);
  return impl_->LastBody;
}

int64_t LogCollector::Refused() const { return impl_->Refused; }

// Empties the queue only; Received, Refused and LastBody keep their values.
void LogCollector::Clear() {
  std::lock_guard lock(impl_->Mutex);
  impl_->Records.clear();
}

// 32 letters, above the 16-character minimum in Start, and letters alone need no escaping in a
// query string.
std::string LogCollector::NewAccessToken() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::random_device device;
  std::string token;
  for (int i = 0; i < 32; ++i) token.push_back(kLetters[device() % 52]);
  return token;
}

}  // namespace Server
