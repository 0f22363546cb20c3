#include "engine/net/http_client.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

  void Loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        ++idle_;
        changed_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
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

}  // namespace

HttpResult HttpClient::SendBlocking(const HttpRequest& request) {
  HttpResult result;
  SplitUrl url;
  if (!Split(request.Url, url)) {
    result.NetworkError = true;
    result.Error = "Malformed URL";
    return result;
  }
  httplib::Client client(url.SchemeHostPort);
  const auto seconds = static_cast<time_t>(request.TimeoutSeconds);
  const auto micros = static_cast<time_t>((request.TimeoutSeconds - static_cast<double>(seconds)) * 1e6);
  client.set_connection_timeout(seconds, micros);
  client.set_read_timeout(seconds, micros);
  client.set_write_timeout(seconds, micros);
  client.set_keep_alive(false);
  httplib::Headers headers;
  for (const auto& [k, v] : request.Headers) headers.emplace(k, v);
  httplib::Result reply = request.Method == "GET"
                              ? client.Get(url.PathAndQuery.c_str(), headers)
                              : client.Post(url.PathAndQuery.c_str(), headers, request.Body, request.ContentType.c_str());
  if (!reply) {
    result.NetworkError = true;
    result.Error = httplib::to_string(reply.error()) + " error";
    return result;
  }
  result.Status = reply->status;
  result.Body = std::move(reply->body);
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
