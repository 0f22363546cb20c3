#pragma once
// ServerTime: an estimate of the server's clock, asked of "GetServerTime" at
// start-up and after every resume, advanced by the frame time in between.
// OrrTime::GetTime reads it (through the toolkit's server-clock interface)
// once it is ready. Main thread only.
#include <utility>

#include "toolkit/server_clock_source.h"
#include "toolkit/singleton.h"

namespace Backend {

class ServerTime final : public Scripts::Orrindale::Singleton<ServerTime> {
 public:
  static constexpr std::string_view StaticTypeName = "ServerTime";
  std::string_view TypeName() const override { return StaticTypeName; }

  double EstimatedServerSeconds = 0;
  bool ServerSecondsReady = false;

  // Registers the loading blocker "Loading Server Time..." and refreshes.
  void Initialize();
  // Not ready until "GetServerTime" answers (queued behind earlier calls).
  void Refresh();
  // (estimate, true) when ready, else (the device's Unix seconds, false).
  std::pair<double, bool> TryGetServerTime() const;

  void Awake() override;
  void Update(float dt) override;
  void OnDestroy() override;

 private:
  // The toolkit's clock reads the estimate through this; the service's own
  // field names follow the game, so the interface sits on a small member.
  struct ClockSource final : Scripts::Orrindale::ServerClockSource {
    const ServerTime* Owner = nullptr;
    bool IsReady() const override { return Owner && Owner->ServerSecondsReady; }
    double EstimatedServerSeconds() const override { return Owner ? Owner->EstimatedServerSeconds : 0; }
  };
  ClockSource clock_;
};

}  // namespace Backend
