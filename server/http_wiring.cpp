// The server's HTTP routes: which paths reach the function host, client
// requests, server scripts and modules' plain routes, and how the library's
// own refusals are named.
#include "engine/core/log.h"
#include "server/core/reply_json.h"
#include "server/local_server_impl.h"

namespace Server {
namespace {

using Backend::BackendErrorCode;

// Moves a written JSON reply into the response (set_content would copy it).
void Send(httplib::Response& res, JsonReply reply) {
  res.status = reply.Status;
  res.body = std::move(reply.Body);
  const auto types = res.headers.equal_range("Content-Type");
  res.headers.erase(types.first, types.second);
  res.set_header("Content-Type", "application/json");
}

}  // namespace

bool LocalServer::Impl::HandleRoute(const httplib::Request& req, const std::string& body, httplib::Response& res) {
  const RouteEntry* best = nullptr;
  for (const auto& route : routes) {
    if (route.Method != req.method) continue;
    if (req.path.compare(0, route.Prefix.size(), route.Prefix) != 0) continue;
    if (!best || route.Prefix.size() > best->Prefix.size()) best = &route;
  }
  if (!best) return false;
  HttpRequest request;
  request.Method = req.method;
  request.Path = req.path;
  request.Body = body;
  for (const auto& [k, v] : req.params) request.Query.emplace(k, v);
  for (const auto& [k, v] : req.headers) request.Headers.emplace(k, v);
  RouteContext ctx{settings, [this](const std::function<bool(Engine::Sql::Database&)>& work) {
                     return InTransaction(work);
                   }};
  HttpResponse response;
  try {
    best->Handler(ctx, request, response);
  } catch (const std::exception& e) {
    Engine::Log::ErrorF("Server: route {} threw: {}", best->Prefix, e.what());
    response = HttpResponse{};
    response.Status = 500;
    response.ContentType = "text/plain";
    response.Body = "Internal server error";
  }
  res.status = response.Status;
  for (const auto& [k, v] : response.Headers) res.set_header(k.c_str(), v);
  res.set_content(response.Body, response.ContentType.c_str());
  return true;
}

void LocalServer::Impl::InstallHandlers() {
  http->set_payload_max_length(settings.MaxBodyBytes);
  // A library-level refusal (before any handler) still names the problem.
  http->set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;
    res.set_content(ReplyJson(ErrorBody(res.status, ErrorNameFor(res.status, req.path, settings.MaxBodyBytes))),
                    "application/json");
  });
  http->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    Send(res, ErrorReply(500, ErrorNameFor(500, "", 0)));
  });

  // Bodies are read here, not by the library: its form parser caps form
  // bodies far below our limit, and a multipart body is refused unread.
  auto withBody = [this](auto handle) {
    return [this, handle](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
      if (req.is_multipart_form_data()) {
        HttpFront::CloseAfterThisRequest();
        Send(res, ErrorReply(415, {"UnsupportedMediaType", static_cast<int>(BackendErrorCode::InvalidParams),
                                   "Multipart bodies are not accepted: send the request as JSON"}));
        return;
      }
      std::string body;
      const bool read = reader([&](const char* data, size_t size) {
        if (body.size() + size > settings.MaxBodyBytes) return false;
        body.append(data, size);
        return true;
      });
      if (!read) {
        // Refused unread (or the peer stopped sending): the rest of the body
        // must not be taken for the next request.
        HttpFront::CloseAfterThisRequest();
        Send(res, ErrorReply(413, ErrorNameFor(413, req.path, settings.MaxBodyBytes)));
        return;
      }
      handle(req, body, res);
    };
  };
  http->Post(R"(/api/([A-Za-z0-9_\-]{1,100}))",
             withBody([this](const httplib::Request& req, const std::string& body, httplib::Response& res) {
               Send(res, HandleFunctionHost(req.matches[1], body));
             }));
  http->Post("/CloudScript/ExecuteFunction",
             withBody([this](const httplib::Request& req, const std::string& body, httplib::Response& res) {
               Send(res, HandleEntityScript(req, body));
             }));
  http->Post(R"(/Client/([A-Za-z0-9_]{1,100}))",
             withBody([this](const httplib::Request& req, const std::string& body, httplib::Response& res) {
               Send(res, HandleClient(req.matches[1], req, body));
             }));
  auto fallback = [this](const httplib::Request& req, const std::string& body, httplib::Response& res) {
    if (HandleRoute(req, body, res)) return;
    Send(res, ErrorReply(404, ErrorNameFor(404, req.path, settings.MaxBodyBytes)));
  };
  http->Get(R"(/.*)", [fallback](const httplib::Request& req, httplib::Response& res) { fallback(req, req.body, res); });
  http->Delete(R"(/.*)", [fallback](const httplib::Request& req, httplib::Response& res) { fallback(req, req.body, res); });
  http->Post(R"(/.*)", withBody(fallback));
  http->Put(R"(/.*)", withBody(fallback));
}

}  // namespace Server
