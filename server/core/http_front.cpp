#include "server/core/http_front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "server/core/error_replies.h"
#include "server/core/gathered_stream.h"
#include "server/core/request_framing.h"

namespace Server {
namespace {

using Clock = std::chrono::steady_clock;

thread_local bool tCloseAfterRequest = false;

// The loop looks at deadlines this often (and at least when it wakes).
constexpr int kSweepMs = 50;
// Bytes read from one connection per wake-up, so one fast peer cannot hog the loop.
constexpr size_t kReadPerEvent = 256 * 1024;
// Descriptors kept for the database and everything else besides connections.
constexpr int kReservedFiles = 64;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
// Buffers left this large by one big request are given back when idle.
constexpr size_t kKeepBufferBytes = 64 * 1024;

constexpr uint64_t kListenerTag = ~uint64_t{0};
constexpr uint64_t kWakeTag = ~uint64_t{0} - 1;

int OpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1 << 20;
  return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
}

}  // namespace

struct HttpFront::Connection {
  explicit Connection(int fd, const FramingLimits& limits) : Fd(fd), Framing(limits) {}
  int Fd;
  Phase Stage = Phase::Idle;
  std::string In;       // received and not yet answered
  std::string Out;      // reply bytes the peer has not taken yet, from OutSent on
  size_t OutSent = 0;
  RequestFraming Framing;
  Clock::time_point Deadline;
  int RequestsLeft = 0;
  bool Watched = false;
  bool PeerClosed = false;
  bool ContinueSent = false;
  bool CutShort = false;    // answered from what had arrived (too large, too slow)
  bool KeepAlive = false;   // once the reply is out
  bool InIdleList = false;
  std::list<Connection*>::iterator IdleAt;
};

HttpFront::HttpFront(HttpLimits limits) : limits_(limits) {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  busyReply_ = [] {
    const JsonReply reply = ErrorReply(503, ErrorNameFor(503, "", 0));
    return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nConnection: close\r\n"
           "Retry-After: 1\r\nContent-Length: " +
           std::to_string(reply.Body.size()) + "\r\n\r\n" + reply.Body;
  }();
}

HttpFront::~HttpFront() {
  Stop();
  const socket_t listener = svr_sock_.exchange(INVALID_SOCKET);
  if (listener != INVALID_SOCKET) ::close(listener);
  for (auto& c : byFd_) {
    if (c) ::close(c->Fd);
  }
  if (epoll_ >= 0) ::close(epoll_);
  if (wake_ >= 0) ::close(wake_);
}

void HttpFront::CloseAfterThisRequest() { tCloseAfterRequest = true; }

int HttpFront::Bind(const std::string& host, int port, std::string& error) {
  sockaddr_storage addr{};
  socklen_t length = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    length = sizeof *v4;
  } else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    length = sizeof *v6;
  } else {
    error = "not a numeric address";
    return -1;
  }
  const int sock = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (sock < 0) {
    error = std::strerror(errno);
    return -1;
  }
  // SO_REUSEADDR only: restarting while old connections linger is fine, but
  // no second server may share the port (SO_REUSEPORT would split its traffic).
  const int on = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(sock, reinterpret_cast<sockaddr*>(&addr), length) != 0 ||
      ::listen(sock, std::max(16, limits_.ListenBacklog)) != 0) {
    const int cause = errno;
    ::close(sock);
    error = cause == EADDRINUSE ? "the port is already in use (is another server running on it?)" : std::strerror(cause);
    return -1;
  }
  sockaddr_storage bound{};
  socklen_t boundLength = sizeof bound;
  ::getsockname(sock, reinterpret_cast<sockaddr*>(&bound), &boundLength);
  const int boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                    : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  svr_sock_ = sock;
  return boundPort;
}

void HttpFront::Stop() {
  if (stopping_.exchange(true)) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
}

// ---- the loop ----

void HttpFront::Serve() {
  maxConnections_ = std::max(16, std::min(limits_.MaxConnections, OpenFileLimit() - kReservedFiles));
  const int threads = std::max(1, limits_.RequestThreads);
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });

  epoll_event wake{EPOLLIN, {}};
  wake.data.u64 = kWakeTag;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &wake);
  const socket_t listener = svr_sock_;
  if (listener != INVALID_SOCKET) {
    epoll_event listen{EPOLLIN, {}};
    listen.data.u64 = kListenerTag;
    listening_ = ::epoll_ctl(epoll_, EPOLL_CTL_ADD, listener, &listen) == 0;
  }

  std::array<epoll_event, 256> events{};
  bool stopped = false;
  while (true) {
    if (Stopping() && !stopped) {
      stopped = true;
      BeginStopping();
    }
    if (stopped && open_.load() == 0) break;
    const int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), kSweepMs);
    for (int i = 0; i < n; ++i) {
      const uint64_t tag = events[i].data.u64;
      if (tag == kWakeTag) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t r = ::read(wake_, &count, sizeof count);
        std::vector<Connection*> back;
        {
          std::lock_guard lock(returnMutex_);
          back.swap(returned_);
        }
        for (Connection* c : back) Resume(*c);
      } else if (tag == kListenerTag) {
        Accept();
      } else if (Connection* c = byFd_[tag].get()) {
        OnEvent(*c, events[i].events);
      }
    }
    if (!listening_ && !stopped && Clock::now() >= acceptPausedUntil_ && svr_sock_ != INVALID_SOCKET) {
      epoll_event listen{EPOLLIN, {}};
      listen.data.u64 = kListenerTag;
      listening_ = ::epoll_ctl(epoll_, EPOLL_CTL_ADD, svr_sock_, &listen) == 0;
    }
    if (Clock::now() - lastSweep_ >= std::chrono::milliseconds(kSweepMs)) Sweep();
  }

  {
    std::lock_guard lock(workMutex_);
    workersStop_ = true;
  }
  workReady_.notify_all();
  for (auto& t : workers_) t.join();
  workers_.clear();
}

void HttpFront::BeginStopping() {
  const socket_t listener = svr_sock_.exchange(INVALID_SOCKET);
  if (listener != INVALID_SOCKET) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, listener, nullptr);
    ::close(listener);
  }
  listening_ = false;
  const auto soon = Clock::now() + std::chrono::seconds(1);
  for (auto& slot : byFd_) {
    if (!slot) continue;
    Connection& c = *slot;
    if (c.Stage == Phase::Working) continue;
    if (c.Stage == Phase::Writing) c.Deadline = std::min(c.Deadline, soon);
    else Close(c);
  }
}

void HttpFront::Accept() {
  for (int i = 0; i < 128; ++i) {
    const int fd = ::accept4(svr_sock_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      Admit(fd);
      continue;
    }
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno == EMFILE || errno == ENFILE) {
      // Out of descriptors: make room, else stop listening a moment (the
      // listener would otherwise wake the loop without end).
      if (ShedOne()) continue;
      ::epoll_ctl(epoll_, EPOLL_CTL_DEL, svr_sock_, nullptr);
      listening_ = false;
      acceptPausedUntil_ = Clock::now() + std::chrono::milliseconds(10);
    }
    return;
  }
}

void HttpFront::Admit(int fd) {
  if (open_.load() >= maxConnections_ && !ShedOne()) {
    // Every connection is being answered: say so, and go.
    [[maybe_unused]] ssize_t n = ::send(fd, busyReply_.data(), busyReply_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
    return;
  }
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (static_cast<size_t>(fd) >= byFd_.size()) byFd_.resize(static_cast<size_t>(fd) + 1);
  byFd_[static_cast<size_t>(fd)] =
      std::make_unique<Connection>(fd, FramingLimits{limits_.MaxHeaderBytes, limits_.MaxBodyBytes});
  Connection& c = *byFd_[static_cast<size_t>(fd)];
  c.RequestsLeft = std::max(1, limits_.MaxRequestsPerConnection);
  ++open_;
  BecomeIdle(c);
}

// Makes room for a newcomer: the longest-idle connection, else the request
// that has been arriving longest. False when every connection is busy.
bool HttpFront::ShedOne() {
  if (!idle_.empty()) {
    Close(*idle_.front());
    return true;
  }
  Connection* slowest = nullptr;
  for (auto& slot : byFd_) {
    if (slot && (slot->Stage == Phase::Gathering || slot->Stage == Phase::Closing) &&
        (!slowest || slot->Deadline < slowest->Deadline)) {
      slowest = slot.get();
    }
  }
  if (!slowest) return false;
  Close(*slowest);
  return true;
}

void HttpFront::OnEvent(Connection& c, uint32_t events) {
  if (c.Stage == Phase::Writing) {
    if (events & (EPOLLERR | EPOLLHUP)) {
      Close(c);
      return;
    }
    const size_t before = c.OutSent;
    if (!SendPending(c)) {
      Close(c);
      return;
    }
    if (c.OutSent != before) c.Deadline = Clock::now() + limits_.Write;
    if (c.Out.empty()) AfterReply(c);
    return;
  }
  Receive(c);
}

void HttpFront::Receive(Connection& c) {
  std::array<char, 64 * 1024>& buffer = readBuffer_;
  size_t taken = 0;
  bool failed = false;
  while (taken < kReadPerEvent) {
    const ssize_t n = ::recv(c.Fd, buffer.data(), buffer.size(), 0);
    if (n > 0) {
      taken += static_cast<size_t>(n);
      if (c.Stage != Phase::Closing) c.In.append(buffer.data(), static_cast<size_t>(n));
      continue;
    }
    if (n == 0) c.PeerClosed = true;
    else if (errno == EINTR) continue;
    else if (errno != EAGAIN && errno != EWOULDBLOCK) failed = true;
    break;
  }
  if (failed) {
    Close(c);
    return;
  }
  switch (c.Stage) {
    case Phase::Closing:
      if (c.PeerClosed) Close(c);
      return;
    case Phase::Idle:
      if (c.In.empty()) {
        if (c.PeerClosed) Close(c);
        return;
      }
      StartRequest(c);
      [[fallthrough]];
    case Phase::Gathering: TryDispatch(c); return;
    default: return;
  }
}

void HttpFront::StartRequest(Connection& c) {
  if (c.InIdleList) {
    idle_.erase(c.IdleAt);
    c.InIdleList = false;
  }
  c.Stage = Phase::Gathering;
  c.Framing.Reset();
  c.ContinueSent = false;
  c.CutShort = false;
  c.Deadline = Clock::now() + limits_.RequestRead;
  Watch(c, EPOLLIN | EPOLLRDHUP);
}

void HttpFront::TryDispatch(Connection& c) {
  switch (c.Framing.Scan(c.In)) {
    case RequestFraming::State::Complete: Dispatch(c, false); return;
    case RequestFraming::State::TooLarge: Dispatch(c, true); return;
    case RequestFraming::State::EndsAtClose:
    case RequestFraming::State::Incomplete:
      if (c.PeerClosed) {
        Dispatch(c, true);
        return;
      }
      // The peer waits for leave to send its body.
      if (c.Framing.WantsContinue() && !c.ContinueSent) {
        c.ContinueSent =
            ::send(c.Fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
            static_cast<ssize_t>(kContinue.size());
      }
      return;
  }
}

void HttpFront::Dispatch(Connection& c, bool cutShort) {
  c.CutShort = cutShort;
  c.Stage = Phase::Working;
  Unwatch(c);
  {
    std::lock_guard lock(workMutex_);
    work_.push_back(&c);
  }
  workReady_.notify_one();
}

// A worker is done with `c`: send what is left of its reply, then go on.
void HttpFront::Resume(Connection& c) {
  if (!SendPending(c)) {
    Close(c);
    return;
  }
  if (c.Out.empty()) {
    AfterReply(c);
    return;
  }
  c.Stage = Phase::Writing;
  c.Deadline = Clock::now() + limits_.Write;
  Watch(c, EPOLLOUT);
}

void HttpFront::AfterReply(Connection& c) {
  if (!c.KeepAlive || Stopping()) {
    BeginClose(c);
    return;
  }
  if (c.In.empty()) {
    if (c.PeerClosed) Close(c);
    else BecomeIdle(c);
    return;
  }
  // The next request arrived with the last (pipelined).
  StartRequest(c);
  TryDispatch(c);
}

void HttpFront::BecomeIdle(Connection& c) {
  c.Stage = Phase::Idle;
  c.Deadline = Clock::now() + limits_.KeepAliveIdle;
  if (c.In.capacity() > kKeepBufferBytes) std::string().swap(c.In);
  if (c.Out.capacity() > kKeepBufferBytes) std::string().swap(c.Out);
  if (!c.InIdleList) {
    c.IdleAt = idle_.insert(idle_.end(), &c);
    c.InIdleList = true;
  }
  Watch(c, EPOLLIN | EPOLLRDHUP);
}

// The reply is out and the connection ends: stop sending, and take what the
// peer still sends for a moment, so that it reads the reply before our close
// (closing with its bytes unread would reset the connection under it).
void HttpFront::BeginClose(Connection& c) {
  if (c.PeerClosed || Stopping()) {
    Close(c);
    return;
  }
  ::shutdown(c.Fd, SHUT_WR);
  c.Stage = Phase::Closing;
  c.In.clear();
  c.Deadline = Clock::now() + limits_.Linger;
  Watch(c, EPOLLIN | EPOLLRDHUP);
}

void HttpFront::Close(Connection& c) {
  if (c.InIdleList) idle_.erase(c.IdleAt);
  Unwatch(c);
  ::close(c.Fd);
  --open_;
  byFd_[static_cast<size_t>(c.Fd)].reset();
}

void HttpFront::Watch(Connection& c, uint32_t events) {
  epoll_event e{events, {}};
  e.data.u64 = static_cast<uint64_t>(c.Fd);
  ::epoll_ctl(epoll_, c.Watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.Fd, &e);
  c.Watched = true;
}

void HttpFront::Unwatch(Connection& c) {
  if (!c.Watched) return;
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.Fd, nullptr);
  c.Watched = false;
}

// Sends what the peer takes without waiting. False when the peer is gone.
bool HttpFront::SendPending(Connection& c) {
  while (c.OutSent < c.Out.size()) {
    const ssize_t n = ::send(c.Fd, c.Out.data() + c.OutSent, c.Out.size() - c.OutSent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      c.OutSent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    return false;
  }
  if (c.OutSent == c.Out.size()) {
    c.Out.clear();
    c.OutSent = 0;
  }
  return true;
}

void HttpFront::Sweep() {
  const auto now = Clock::now();
  lastSweep_ = now;
  for (auto& slot : byFd_) {
    if (!slot || slot->Stage == Phase::Working || slot->Deadline > now) continue;
    Connection& c = *slot;
    // A request too slow to arrive is answered from what came (the library
    // refuses it); anything else past its time just ends.
    if (c.Stage == Phase::Gathering && !c.In.empty() && !Stopping()) Dispatch(c, true);
    else Close(c);
  }
}

// ---- workers ----

void HttpFront::WorkerLoop() {
  while (true) {
    Connection* c = nullptr;
    {
      std::unique_lock lock(workMutex_);
      workReady_.wait(lock, [this] { return workersStop_ || !work_.empty(); });
      if (work_.empty()) return;
      c = work_.front();
      work_.pop_front();
    }
    Answer(*c);
    // A kept-alive peer usually sends its next request at once: answering
    // it here saves two hand-overs between threads. Only a whole request is
    // taken, and only for a moment; anything else goes back to the loop.
    while (c->KeepAlive && c->Out.empty() && !Stopping() && NextRequestArrives(*c)) Answer(*c);
    HandBack(c);
  }
}

bool HttpFront::NextRequestArrives(Connection& c) {
  c.Framing.Reset();
  // Peers often send a request's headers and body apart: wait for the rest
  // too, within the same moment.
  const auto until = Clock::now() + limits_.FollowUpWait;
  while (c.In.empty() || c.Framing.Scan(c.In) == RequestFraming::State::Incomplete) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{c.Fd, POLLIN, 0};
    const timespec wait{0, static_cast<long>(left) * 1000};
    if (::ppoll(&p, 1, &wait, nullptr) <= 0) return false;
    std::array<char, 16 * 1024> buffer;
    const ssize_t n = ::recv(c.Fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n <= 0) {
      if (n == 0) c.PeerClosed = true;
      return false;
    }
    c.In.append(buffer.data(), static_cast<size_t>(n));
  }
  if (c.Framing.Scan(c.In) != RequestFraming::State::Complete) return false;
  c.ContinueSent = false;
  c.CutShort = false;
  return true;
}

void HttpFront::Answer(Connection& c) {
  GatheredStream stream(c.Fd, c.In, c.PeerClosed, c.ContinueSent, c.Out);
  const bool last = c.RequestsLeft <= 1 || c.CutShort || Stopping();
  bool closed = false;
  tCloseAfterRequest = false;
  const bool served = process_request(stream, last, closed, [](httplib::Request&) {});
  c.In.erase(0, stream.Consumed());
  --c.RequestsLeft;
  c.KeepAlive = served && !closed && !last && !tCloseAfterRequest;
  // Most replies fit the socket's buffer: send them from here, at once.
  if (!SendPending(c)) c.KeepAlive = false;
}

void HttpFront::HandBack(Connection* c) {
  bool first;
  {
    std::lock_guard lock(returnMutex_);
    first = returned_.empty();
    returned_.push_back(c);
  }
  if (first) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
  }
}

}  // namespace Server
