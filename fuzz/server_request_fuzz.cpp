// Request bodies through the server's own handlers, in this process: the
// first byte picks the request, the rest is its body. Whatever comes in, the
// server answers (a JSON reply, never a crash or silence) and keeps answering.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/call_layer/percent_escape.h"
#include "engine/core/log.h"
#include "server/local_server.h"

namespace {

struct Target {
  const char* Path;
  bool Escaped;  // the function host's body form
};

const std::vector<Target> kTargets = {
    {"/Client/LoginWithCustomID", false},  {"/Client/LoginWithAndroidDeviceID", false},
    {"/Client/LoginWithPlatformAccount", false}, {"/Client/UpdateUserData", false},
    {"/Client/GetUserData", false},        {"/Client/GetTitleData", false},
    {"/Client/GetPlayerProfile", false},   {"/Client/LinkAndroidDeviceID", false},
    {"/Client/ExecuteCloudScript", false}, {"/CloudScript/ExecuteFunction", false},
    {"/api/GetServerTime", true},          {"/api/GetConfigs", true},
    {"/api/migrateUser", true},            {"/api/getEntityVersionedGameSettings", true},
    {"/api/GetServerTime", false},         {"/Client/GetUserReadOnlyData", false},
};

struct Harness {
  Server::LocalServer Server;
  std::unique_ptr<httplib::Client> Client;
  std::string Ticket;
  std::string EntityToken;

  Harness() {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Assert);
    Server::ServerSettings settings;  // in memory
    settings.InProcess = true;
    if (const char* source = std::getenv("VIDHOUSE_SOURCE_DIR")) {
      settings.ConfigFolder = std::string(source) + "/content/config";
    }
    if (!Server.Start(settings)) std::abort();
    Client = std::make_unique<httplib::Client>("127.0.0.1", Server.Port());
    Client->set_keep_alive(true);
    Client->set_tcp_nodelay(true);
    Client->set_read_timeout(20, 0);
    auto r = Client->Post("/Client/LoginWithCustomID", R"({"CustomId":"fuzz","CreateAccount":true})", "application/json");
    if (!r || r->status != 200) std::abort();
    auto body = nlohmann::json::parse(r->body);
    Ticket = body["data"]["SessionTicket"];
    EntityToken = body["data"]["EntityToken"]["EntityToken"];
  }
};

Harness& TheHarness() {
  static Harness h;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Harness& h = TheHarness();
  const Target& target = kTargets[data[0] % kTargets.size()];
  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  if (target.Escaped && !(data[0] & 0x80)) {
    // Mostly well-formed escapes with the player's ticket, sometimes raw bytes.
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_object()) json["SessionTicket"] = h.Ticket;
    body = Backend::PercentEscapeBody(json.is_discarded() ? body : json.dump());
  }
  httplib::Headers headers{{"X-Authorization", h.Ticket}, {"X-EntityToken", h.EntityToken}};
  auto r = h.Client->Post(target.Path, headers, body, "application/json");
  if (!r) std::abort();  // no answer: the server died or hung
  if (r->status >= 500 && r->status != 500) std::abort();
  if (nlohmann::json::parse(r->body, nullptr, false).is_discarded()) std::abort();
  return 0;
}
