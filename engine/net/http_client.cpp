/*
 * Sends HTTP requests through httplib under one overall deadline and a reply size cap. Send queues
 * a job on the worker pool; the job runs SendBlocking and posts the result to the main thread, and
 * if the pool refuses the job, a failure takes the same route. SendBlocking registers with
 * HttpThreads, picks a client, and has the deadline watcher guard the transfer while two handlers
 * check and collect the body. Failures come back as an HttpResult with NetworkError set.
 */
#include "engine/net/http_client.h"

#include <httplib.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <memory>

#include <fmt/format.h>

#include "engine/core/main_thread.h"
#include "engine/net/connections.h"
#include "engine/net/http_threads.h"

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

std::atomic<int> gInFlight{0};

HttpResult Failure(std::string error) {
  HttpResult result;
  result.NetworkError = true;
  result.Error = std::move(error);
  return result;
}

constexpr const char* kShuttingDown = "The game is shutting down";

}  // namespace

HttpResult HttpClient::SendBlocking(const HttpRequest& request) {
  SplitUrl url;
  if (!Split(request.Url, url)) return Failure("Malformed URL");
  // Held for the whole request: the threads' owner outlives every request it lets start.
  const HttpThreads::Request threads(HttpThreads::Get());
  if (!threads) return Failure(kShuttingDown);
  const double timeout = request.TimeoutSeconds > 0 ? request.TimeoutSeconds : 30;
  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(timeout));
  std::unique_ptr<httplib::Client> own;
  httplib::Client& client = ClientFor(url.SchemeHostPort, own);
  // httplib takes whole seconds and microseconds apart: 2.5 becomes 2 and 500000.
  const auto seconds = static_cast<time_t>(timeout);
  const auto micros = static_cast<time_t>((timeout - static_cast<double>(seconds)) * 1e6);
  client.set_connection_timeout(seconds, micros);
  client.set_read_timeout(seconds, micros);
  client.set_write_timeout(seconds, micros);

  httplib::Request req;
  // Any method other than exactly "GET" goes out as a POST.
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
    // The body never grows past the cap, so the subtraction cannot wrap. With a cap of 10 and 8
    // bytes held, a chunk of 3 exceeds the 2 left and ends the transfer. This also covers replies
    // that declare no length.
    if (length > cap - body.size()) {
      tooLarge = true;
      return false;
    }
    body.append(data, length);
    return true;
  };

  std::atomic<bool> expired{false};
  DeadlineWatcher& watcher = threads->Watcher();
  // The watcher holds plain pointers to the client and the local flag, so no path may leave this
  // function between Watch and Unwatch.
  const uint64_t watch = watcher.Watch(client, deadline, expired);
  httplib::Result reply = client.send(req);
  watcher.Unwatch(watch);

  // Tested first, because a handler that returns false also makes the send fail, and the general
  // error below would hide the real cause.
  if (tooLarge) return Failure(fmt::format("Reply too large (over {} bytes)", cap));
  if (expired && threads->ShuttingDown()) return Failure(kShuttingDown);
  // httplib's own time-out can fire just before the watcher does; the clock check still reports
  // that as a time-out.
  if (expired || (!reply && std::chrono::steady_clock::now() >= deadline)) {
    HttpResult result = Failure(fmt::format("Timed out after {} s", timeout));
    result.TimedOut = true;
    return result;
  }
  if (!reply) return Failure(httplib::to_string(reply.error()) + " error");
  HttpResult result;
  result.Status = reply->status;
  result.Body = std::move(body);
  return result;
}

void HttpClient::Send(HttpRequest request, Callback done) {
  MainThread::BeginWork();
  ++gInFlight;
  auto deliver = [](HttpResult result, Callback done) {
    // Post before ending the work, so a loop that waits for work sees the result.
    MainThread::Post([result = std::move(result), done = std::move(done)]() mutable {
      // Counted down before the callback, so InFlight no longer includes this request when `done`
      // runs.
      --gInFlight;
      if (done) done(std::move(result));
    });
    MainThread::EndWork();
  };
  // Shared so that the callback is still here to receive the failure below when Run drops its job.
  auto job = std::make_shared<std::pair<HttpRequest, Callback>>(std::move(request), std::move(done));
  HttpThreads* threads = HttpThreads::Get();
  if (threads && threads->Run([job, deliver] { deliver(SendBlocking(job->first), std::move(job->second)); })) return;
  deliver(Failure(kShuttingDown), std::move(job->second));
}

int HttpClient::InFlight() { return gInFlight; }

}  // namespace Engine::Net
