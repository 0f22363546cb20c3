/*
 * Keeps one process-wide atomic pointer to the current server clock, replaced by each
 * registration.
 */
#include "toolkit/server_clock_source.h"

#include <atomic>

namespace Scripts::Orrindale {
namespace {
std::atomic<ServerClockSource*> g_current{nullptr};
}  // namespace

ServerClockSource::~ServerClockSource() { Unregister(this); }

void ServerClockSource::Register(ServerClockSource* source) { g_current.store(source); }

void ServerClockSource::Unregister(const ServerClockSource* source) {
  ServerClockSource* expected = const_cast<ServerClockSource*>(source);
  // Comparing and clearing are one atomic step, so a source registered in the meantime stays.
  g_current.compare_exchange_strong(expected, nullptr);
}

ServerClockSource* ServerClockSource::Current() { return g_current.load(); }

}  // namespace Scripts::Orrindale
