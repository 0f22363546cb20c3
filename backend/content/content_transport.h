#pragma once
// How content requests reach the content server. The game uses the engine's
// asynchronous HTTP client; tests can count or break requests.
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Orrindale {

struct ContentReply {
  bool NetworkError = false;  // no answer
  int Status = 0;
  std::string Error;          // the transport's text, or "HTTP <status>"
  std::string Body;
  bool Ok() const { return !NetworkError && Status >= 200 && Status < 300; }
};

class ContentTransport {
 public:
  virtual ~ContentTransport() = default;
  // GET `url`; `progress` (0..1, may be empty) and `done` run on the main thread.
  virtual void Get(const std::string& url, std::function<void(float)> progress,
                   std::function<void(ContentReply)> done) = 0;
  // The same with the reply's size capped at `maxBytes` (a package's size from
  // the manifest); a longer reply ends as a network error.
  virtual void Get(const std::string& url, size_t maxBytes, std::function<void(float)> progress,
                   std::function<void(ContentReply)> done) {
    (void)maxBytes;
    Get(url, std::move(progress), std::move(done));
  }
};

// Listings and manifests are small; a package without a known size gets this cap.
inline constexpr size_t DefaultContentReplyBytes = size_t{8} << 20;
inline constexpr size_t UnsizedPackageBytes = size_t{256} << 20;

// Over Engine::Net::HttpClient. It reports progress only at the end (0, then 1).
std::shared_ptr<ContentTransport> MakeHttpContentTransport(double timeoutSeconds = 120);

}  // namespace Orrindale
