#pragma once
// What end-to-end tests share beside the game session (game/autoplay/game_session.h):
// the sample server's settings, server calls and an editable copy of the configuration.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "game/autoplay/game_session.h"
#include "game/game_app.h"
#include "server/local_server.h"
#include "server/server_module.h"
#include "tests/support/test_support.h"

namespace Engine {
class FakeClock;
class HeadlessInput;
}

namespace E2E {

std::filesystem::path SourceDir();
std::filesystem::path ContentDir();

// Every run of the game in a test process keeps one fake wall clock, which
// starts at `ClockStart` when the process does and only moves forward (a
// restart goes on from where the last session stopped). The backends that
// tests start (in-process or through SampleServerSettings) read the same
// clock, so pictures and clock-based seeds come out the same on every day.
inline constexpr double ClockStart = 1796126400.0;  // 2026-12-01 12:00 UTC
std::shared_ptr<Engine::FakeClock> SharedClock();
// Unix milliseconds on the shared clock, for a backend's ServerSettings::NowMs.
int64_t SharedClockMs();
// The seed of the engine's random source at the start of every session.
inline constexpr uint32_t RandomSeed = 20261201;

// The local backend's settings for a test: its database in `dataDir`, the
// built content packages and the sample configuration.
Server::ServerSettings SampleServerSettings(const std::filesystem::path& dataDir);
// Starts `server` on the sample settings (its database in `dataDir`) with
// the test functions that grant cards and currencies ("TestGive" and the like).
bool StartServerWithTestGrants(Server::LocalServer& server, const std::filesystem::path& dataDir);
// The id of the (only) player the local backend has started an inventory for.
std::string FirstPlayerId(Server::LocalServer& server);
// Draws the current frame once in software and writes it as a PNG; frames
// otherwise run without drawing.
bool SavePicture(const std::filesystem::path& file);
// Where pictures of the docs are written before they are checked: <build>/doc-pictures.
std::filesystem::path DocPicturesBuildDir();
// A picture of the docs: draws the current frame as SavePicture does into
// DocPicturesBuildDir()/<name>.png and checks it against docs/images/<name>.png
// (tests/support/doc_pictures.h).
void SaveDocPicture(const std::string& name);
// Calls a server function as the player holding `ticket`; the reply's JSON,
// or a discarded value when it is not JSON.
nlohmann::json CallFunction(const std::string& baseUrl, const std::string& ticket, const std::string& name,
                            nlohmann::json args);
// Card id -> cards the server holds for the player of `ticket` (a failed fetch
// is a test failure and an empty map).
std::map<std::string, int64_t> ServerCards(const std::string& baseUrl, const std::string& ticket);
// Card id -> cards in the device's vidling, game and gear lists.
std::map<std::string, int64_t> DeviceCards();

// A copy of the sample configuration that a test may edit.
class ConfigCopy {
 public:
  ConfigCopy();
  const std::filesystem::path& Path() const { return dir_.Path(); }
  // Replaces a table (file tables/<name>.json) with `edit` applied to its JSON.
  void EditTable(const std::string& name, const std::function<void(nlohmann::json&)>& edit);
  // Publishes the tables as a new configuration version, so clients that
  // cached the old one download them again.
  void BumpVersion(int version);
  // Removes every table (the title data stays).
  void RemoveTables();

 private:
  TestSupport::TempDir dir_;
};

}  // namespace E2E
