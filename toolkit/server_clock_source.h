#pragma once
// The server clock as the toolkit sees it. The server-time service implements
// this and registers itself once it exists; OrrTime::GetTime reads the
// estimate through it, so the toolkit does not depend on the backend layer.
//
// A source unregisters itself when it is destroyed, so the clock never reads
// a dead service. The registration may be read from any thread.
namespace Scripts::Orrindale {

class ServerClockSource {
 public:
  ServerClockSource() = default;
  // A copy (a cloned component, say) is not registered.
  ServerClockSource(const ServerClockSource&) {}
  ServerClockSource& operator=(const ServerClockSource&) { return *this; }
  virtual ~ServerClockSource();

  // True once the server time is known.
  virtual bool IsReady() const = 0;
  // Estimated server time, Unix seconds with the fraction.
  virtual double EstimatedServerSeconds() const = 0;

  // Makes `source` the server clock (nullptr: none).
  static void Register(ServerClockSource* source);
  // Clears the registration only when it is `source`.
  static void Unregister(const ServerClockSource* source);
  static ServerClockSource* Current();
};

}  // namespace Scripts::Orrindale
