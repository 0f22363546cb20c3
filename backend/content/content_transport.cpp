/*
 * Sends content requests through the engine's HTTP client and translates its result into a
 * ContentReply. The short Get applies the default size cap and passes on to the long one, which
 * builds the request and returns before the answer is in.
 */
#include "backend/content/content_transport.h"

#include "engine/net/http_client.h"

namespace Orrindale {
namespace {

class HttpContentTransport final : public ContentTransport {
 public:
  explicit HttpContentTransport(double timeout) : timeout_(timeout) {}
  void Get(const std::string& url, std::function<void(float)> progress,
           std::function<void(ContentReply)> done) override {
    Get(url, DefaultContentReplyBytes, std::move(progress), std::move(done));
  }

  void Get(const std::string& url, size_t maxBytes, std::function<void(float)> progress,
           std::function<void(ContentReply)> done) override {
    Engine::Net::HttpRequest request;
    request.MaxReplyBytes = maxBytes;
    request.Method = "GET";
    request.Url = url;
    request.ContentType.clear();
    request.TimeoutSeconds = timeout_;
    // The callback captures the two functions but not `this`, so the transport may be destroyed
    // while a request is under way.
    Engine::Net::HttpClient::Send(std::move(request), [progress = std::move(progress), done = std::move(done)](
                                                          Engine::Net::HttpResult result) {
      ContentReply reply;
      reply.NetworkError = result.NetworkError;
      reply.Status = result.Status;
      reply.Body = std::move(result.Body);
      // A network error takes precedence over the status; otherwise a 404 gives "HTTP 404", and a
      // success leaves Error empty.
      if (result.NetworkError) reply.Error = result.Error.empty() ? "network error" : result.Error;
      else if (result.IsHttpError()) reply.Error = "HTTP " + std::to_string(result.Status);
      // Progress reaches 1 after a failure too, so success is read from the reply. Unlike
      // `progress`, `done` must not be empty.
      if (progress) progress(1.f);
      done(std::move(reply));
    });
  }

 private:
  double timeout_;
};

}  // namespace

std::shared_ptr<ContentTransport> MakeHttpContentTransport(double timeoutSeconds) {
  return std::make_shared<HttpContentTransport>(timeoutSeconds);
}

}  // namespace Orrindale
