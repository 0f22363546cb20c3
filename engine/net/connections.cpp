#include "engine/net/connections.h"

#include <map>

namespace Engine::Net {
namespace {

thread_local bool tKeepsConnections = false;
thread_local std::map<std::string, std::unique_ptr<httplib::Client>> tClients;

std::unique_ptr<httplib::Client> NewClient(const std::string& schemeHostPort, bool keepAlive) {
  auto client = std::make_unique<httplib::Client>(schemeHostPort);
  client->set_keep_alive(keepAlive);
  // Small requests must not wait for the peer's delayed acknowledgement.
  client->set_tcp_nodelay(true);
  return client;
}

}  // namespace

void KeepConnectionsOnThisThread() { tKeepsConnections = true; }

void CloseIdleConnections() { tClients.clear(); }

httplib::Client& ClientFor(const std::string& schemeHostPort, std::unique_ptr<httplib::Client>& own) {
  if (!tKeepsConnections) {
    own = NewClient(schemeHostPort, false);
    return *own;
  }
  auto it = tClients.find(schemeHostPort);
  if (it == tClients.end()) {
    if (tClients.size() >= 8) tClients.clear();  // tests start many servers; keep only a few idle connections
    it = tClients.emplace(schemeHostPort, NewClient(schemeHostPort, true)).first;
  }
  return *it->second;
}

}  // namespace Engine::Net
