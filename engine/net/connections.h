#pragma once
// The HTTP client's connections. A worker thread keeps one client per server,
// so a burst of requests reuses one connection; any other thread (tools,
// benchmarks, probes) gets a fresh client per request.
#include <httplib.h>

#include <memory>
#include <string>

namespace Engine::Net {

// The calling thread keeps its connections from now on (the workers call this).
void KeepConnectionsOnThisThread();
// Closes the calling thread's kept connections.
void CloseIdleConnections();
// A client for `schemeHostPort`: the kept one, or a fresh one held in `own`.
httplib::Client& ClientFor(const std::string& schemeHostPort, std::unique_ptr<httplib::Client>& own);

}  // namespace Engine::Net
