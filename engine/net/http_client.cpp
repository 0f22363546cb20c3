#include "engine/net/http_client.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "engine/core/main_thread.h"

namespace Engine::Net {
namespace {

struct SplitUrl {
  std::string SchemeHostPort;
  std::string PathAndQuery;
};

bool Split(const std::string& url, SplitUrl& out) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return false;
  const std::string schemeName = url.substr(0, scheme);
  if (schemeName != "http" && schemeName != "https") return false;
  const size_t path = url.find('/', scheme + 3);
  out.SchemeHostPort = url.substr(0, path);
  out.PathAndQuery = path == std::string::npos ? "/" : url.substr(path);
  return out.SchemeHostPort.size() > scheme + 3;
}

// Each worker keeps one client per server, so requests reuse their connection.
// Other threads (tools, probes) get a fresh client per request.
thread_local bool tKeepsConnections = false;
thread_local std::map<std::string, std::unique_ptr<httplib::Client>> tClients;

void CloseIdleConnections() { tClients.clear(); }

std::unique_ptr<httplib::Client> NewClient(const std::string& schemeHostPort, bool keepAlive) {
  auto client = std::make_unique<httplib::Client>(schemeHostPort);
  client->set_keep_alive(keepAlive);
  // Small requests must not wait for the peer's delayed acknowledgement.
  client->set_tcp_nodelay(true);
  return client;
}

httplib::Client& ClientFor(const std::string& schemeHostPort, std::unique_ptr<httplib::Client>& own) {
  if (!tKeepsConnections) {
    own = NewClient(schemeHostPort, false);
    return *own;
  }
  auto& clients = tClients;
  auto it = clients.find(schemeHostPort);
  if (it == clients.end()) {
    if (clients.size() >= 8) clients.clear();  // tests start many servers; keep only a few idle connections
    it = clients.emplace(schemeHostPort, NewClient(schemeHostPort, true)).first;
  }
  return *it->second;
}

// A small fixed pool: enough for the game's few concurrent requests.
class Workers {
 public:
  static Workers& Get() {
    static Workers workers;
    return workers;
  }

  void Run(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      if (threads_.size() < kThreads && idle_ == 0) threads_.emplace_back([this] { Loop(); });
    }
    changed_.notify_one();
  }

  ~Workers() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (auto& t : threads_) t.join();
  }

 private:
  // Enough that one hung request (waiting for its time-out) never holds up the others.
  static constexpr size_t kThreads = 8;
  static constexpr std::chrono::milliseconds kIdleClose{250};

  void Loop() {
    tKeepsConnections = true;
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        ++idle_;
        // A burst of requests shares connections; once the burst is over they
        // are closed, so a server never waits on our idle sockets to stop.
        if (!changed_.wait_for(lock, kIdleClose, [this] { return stop_ || !jobs_.empty(); })) {
          lock.unlock();
          CloseIdleConnections();
          lock.lock();
          changed_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        }
        --idle_;
        if (jobs_.empty()) return;  // stopping
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  bool stop_ = false;
};

std::atomic<int> gInFlight{0};

// Ends requests that pass their deadline: httplib's own time-outs count per
// read, so a peer that sends one byte per second would never time out. At the
// deadline the watcher shuts the request's socket down (httplib's stop()),
// and keeps doing so until the request has let go, in case the socket was
// still being opened the first time.
class DeadlineWatcher {
 public:
  static DeadlineWatcher& Get() {
    static DeadlineWatcher watcher;
    return watcher;
  }

  uint64_t Watch(httplib::Client& client, std::chrono::steady_clock::time_point deadline,
                 std::atomic<bool>& expired) {
    uint64_t id;
    {
      std::lock_guard lock(mutex_);
      if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
      id = ++lastId_;
      entries_.emplace(id, Entry{deadline, &client, &expired});
    }
    changed_.notify_one();
    return id;
  }

  // After this returns the watcher no longer touches the client.
  void Unwatch(uint64_t id) {
    std::lock_guard lock(mutex_);
    entries_.erase(id);
  }

  ~DeadlineWatcher() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  struct Entry {
    std::chrono::steady_clock::time_point Deadline;
    httplib::Client* Client;
    std::atomic<bool>* Expired;
  };

  void Loop() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      auto next = std::chrono::steady_clock::time_point::max();
      for (const auto& [id, e] : entries_) next = std::min(next, e.Deadline);
      if (next == std::chrono::steady_clock::time_point::max()) {
        changed_.wait(lock);
      } else {
        changed_.wait_until(lock, next);
      }
      const auto now = std::chrono::steady_clock::now();
      for (auto& [id, e] : entries_) {
        if (e.Deadline > now) continue;
        e.Expired->store(true);
        e.Client->stop();
        e.Deadline = now + std::chrono::milliseconds(20);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<uint64_t, Entry> entries_;
  uint64_t lastId_ = 0;
  std::thread thread_;
  bool stop_ = false;
};

}  // namespace

HttpResult HttpClient::SendBlocking(const HttpRequest& request) {
  HttpResult result;
  SplitUrl url;
  if (!Split(request.Url, url)) {
    result.NetworkError = true;
    result.Error = "Malformed URL";
    return result;
  }
  const double timeout = request.TimeoutSeconds > 0 ? request.TimeoutSeconds : 30;
  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(timeout));
  std::unique_ptr<httplib::Client> own;
  httplib::Client& client = ClientFor(url.SchemeHostPort, own);
  const auto seconds = static_cast<time_t>(timeout);
  const auto micros = static_cast<time_t>((timeout - static_cast<double>(seconds)) * 1e6);
  client.set_connection_timeout(seconds, micros);
  client.set_read_timeout(seconds, micros);
  client.set_write_timeout(seconds, micros);

  httplib::Request req;
  req.method = request.Method == "GET" ? "GET" : "POST";
  req.path = url.PathAndQuery;
  for (const auto& [k, v] : request.Headers) req.headers.emplace(k, v);
  if (req.method == "POST") {
    req.body = request.Body;
    if (!request.ContentType.empty()) req.headers.emplace("Content-Type", request.ContentType);
  }
  const size_t cap = request.MaxReplyBytes;
  bool tooLarge = false;
  std::string body;
  req.response_handler = [&](const httplib::Response& head) {
    // A declared length over the cap fails before any of the body is read.
    if (head.has_header("Content-Length")) {
      const std::string& length = head.get_header_value("Content-Length");
      unsigned long long declared = 0;
      auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), declared);
      if (ec != std::errc{} || declared > cap) {
        tooLarge = ec == std::errc{};
        return false;
      }
      body.reserve(static_cast<size_t>(declared));
    }
    return true;
  };
  req.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
    if (length > cap - body.size()) {
      tooLarge = true;
      return false;
    }
    body.append(data, length);
    return true;
  };

  std::atomic<bool> expired{false};
  DeadlineWatcher& watcher = DeadlineWatcher::Get();
  const uint64_t watch = watcher.Watch(client, deadline, expired);
  httplib::Result reply = client.send(req);
  watcher.Unwatch(watch);

  if (tooLarge) {
    result.NetworkError = true;
    result.Error = fmt::format("Reply too large (over {} bytes)", cap);
    return result;
  }
  if (expired || (!reply && std::chrono::steady_clock::now() >= deadline)) {
    result.NetworkError = true;
    result.TimedOut = true;
    result.Error = fmt::format("Timed out after {} s", timeout);
    return result;
  }
  if (!reply) {
    result.NetworkError = true;
    result.Error = httplib::to_string(reply.error()) + " error";
    return result;
  }
  result.Status = reply->status;
  result.Body = std::move(body);
  return result;
}

void HttpClient::Send(HttpRequest request, Callback done) {
  MainThread::BeginWork();
  ++gInFlight;
  Workers::Get().Run([request = std::move(request), done = std::move(done)]() mutable {
    HttpResult result = SendBlocking(request);
    // Post before ending the work, so a loop that waits for work sees the result.
    MainThread::Post([result = std::move(result), done = std::move(done)]() mutable {
      --gInFlight;
      if (done) done(std::move(result));
    });
    MainThread::EndWork();
  });
}

int HttpClient::InFlight() { return gInFlight; }

}  // namespace Engine::Net
