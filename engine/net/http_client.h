#pragma once
// Asynchronous HTTP for the game: each request runs on a worker thread and its
// result is delivered on the main thread (through MainThread::Post). While a
// request is in flight it counts as background work, so the deterministic
// frame loop waits for it. Every request has a deadline for the whole of it
// (connect, headers and body: a server that trickles a byte at a time cannot
// hold it longer) and a cap on the reply's size; a request that misses either
// ends as a network error. Connections are kept alive per worker thread.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Engine::Net {

struct HttpRequest {
  std::string Method = "POST";  // "GET" or "POST"
  std::string Url;              // "http://host:port/path?query"
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  std::string ContentType = "application/json";
  double TimeoutSeconds = 30;  // the whole request, from connecting to the last byte of the reply
  // Replies longer than this fail cleanly instead of filling memory.
  size_t MaxReplyBytes = DefaultMaxReplyBytes;

  static constexpr size_t DefaultMaxReplyBytes = size_t{8} << 20;
};

struct HttpResult {
  bool NetworkError = false;  // no answer: refused, reset, timed out, too large, bad URL
  std::string Error;          // the transport's error text when NetworkError
  bool TimedOut = false;      // the network error is the request's deadline passing
  int Status = 0;             // the HTTP status when an answer came
  std::string Body;

  bool IsHttpError() const { return !NetworkError && (Status < 200 || Status >= 300); }
};

class HttpClient {
 public:
  using Callback = std::function<void(HttpResult)>;

  // Returns at once; `done` runs on the main thread at a later Drain.
  static void Send(HttpRequest request, Callback done);
  // The same on the calling thread (tools, benchmarks, the loading watchdog's probes).
  static HttpResult SendBlocking(const HttpRequest& request);
  // Requests not finished yet (sent, reply not yet delivered).
  static int InFlight();
};

}  // namespace Engine::Net
