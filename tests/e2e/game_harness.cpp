/*
 * Gives end-to-end tests a shared clock and seed, a local backend's settings, pictures, server
 * calls and an editable configuration. A hook set during static initialization prepares each
 * session before it boots, and the backends read the same clock through NowMs, so game and server
 * agree on the time. ServerCards and DeviceCards turn the two card stores into maps of the same
 * shape, which a test can compare directly. The folders come from VIDHOUSE_SOURCE_DIR and
 * VIDHOUSE_BUILD_DIR, which must both be set.
 */
#include "tests/e2e/game_harness.h"

#include <atomic>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "backend/call_layer/percent_escape.h"
#include "backend/wire/items_wire.h"
#include "core/inventory.h"
#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/device.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/ui/input.h"
#include "engine/net/http_client.h"
#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "tests/server/items_fixture.h"
#include "tests/support/doc_pictures.h"

namespace E2E {

std::filesystem::path SourceDir() { return std::getenv("VIDHOUSE_SOURCE_DIR"); }
std::filesystem::path ContentDir() { return std::filesystem::path(std::getenv("VIDHOUSE_BUILD_DIR")) / "content-out"; }

std::shared_ptr<Engine::FakeClock> SharedClock() {
  // Built on the first call and shared by later ones, so a restarted session gets the clock with
  // its time kept, not a new one at ClockStart.
  static const auto clock = std::make_shared<Engine::FakeClock>(ClockStart);
  return clock;
}

// Seconds become whole milliseconds: ClockStart gives 1796126400000.
int64_t SharedClockMs() { return static_cast<int64_t>(SharedClock()->UtcNowSeconds() * 1000.0); }

namespace {

// Every session of a test process runs on the shared clock with the same
// seed, and its in-process backend reads that clock too.
const bool kSessionsOnTheSharedClock = [] {
  GameSession::BeforeBoot() = [](Vidhouse::GameOptions& options) {
    Engine::Clock::Install(SharedClock());
    // The seed is set again for each session while the clock keeps its time, so a restart repeats
    // the random sequence at a later hour.
    Engine::Random::InitState(RandomSeed);
    // Only blanks are filled here; a clock or content folder that the test chose itself stays.
    if (!options.BackendNowMs) options.BackendNowMs = SharedClockMs;
    if (options.ContentDir.empty()) options.ContentDir = ContentDir();
  };
  // The value has no use of its own: initializing the constant is what runs the assignment above
  // before any test starts.
  return true;
}();

}  // namespace

Server::ServerSettings SampleServerSettings(const std::filesystem::path& dataDir) {
  Server::ServerSettings settings;
  settings.NowMs = SharedClockMs;
  // Accounts in the order the test makes them: E2E0000000000001, E2E0000000000002, ...
  settings.NewPlayerId = [] {
    // The counter belongs to the process, not to a server, so a second server goes on with the
    // numbering. The number is hexadecimal: the tenth id ends in A.
    static std::atomic<int> made{0};
    return fmt::format("E2E{:013X}", ++made);
  };
  settings.DatabasePath = (dataDir / "backend.sqlite").string();
  settings.ContentFolder = ContentDir().string();
  settings.ConfigFolder = (SourceDir() / "content" / "config").string();
  return settings;
}

std::string FirstPlayerId(Server::LocalServer& server) {
  std::string id;
  // The id stays empty when no inventory has been started. Without an ORDER BY the row is
  // arbitrary if there are several, so use this with one player.
  server.RunInTransaction([&](Engine::Sql::Database& db) {
    auto q = db.Prepare("SELECT player_id FROM inventory_started LIMIT 1");
    if (q.Step()) id = q.Text(0);
    return true;
  });
  return id;
}

bool SavePicture(const std::filesystem::path& file) {
  auto renderer = std::make_shared<Engine::SoftwareRenderer>();
  Engine::UiRendering::Install(renderer);
  Engine::UiRendering::RenderNow();
  const bool saved = renderer->SavePng(file.string());
  // The null renderer goes back in whether or not the save worked, so later frames run without
  // drawing again.
  Engine::UiRendering::Install(std::make_shared<Engine::NullRenderer>());
  return saved;
}

std::filesystem::path DocPicturesBuildDir() {
  return std::filesystem::path(std::getenv("VIDHOUSE_BUILD_DIR")) / "doc-pictures";
}

void SaveDocPicture(const std::string& name) {
  std::filesystem::create_directories(DocPicturesBuildDir());
  const std::filesystem::path file = DocPicturesBuildDir() / (name + ".png");
  ASSERT_TRUE(SavePicture(file)) << file;
  TestSupport::CheckDocPicture(name, file);
}

nlohmann::json CallFunction(const std::string& baseUrl, const std::string& ticket, const std::string& name,
                            nlohmann::json args) {
  // The arguments are a copy, so the caller's object does not gain the ticket. A ConfigVersion
  // given by the caller wins over the default of 1.
  args["SessionTicket"] = ticket;
  if (!args.contains("ConfigVersion")) args["ConfigVersion"] = 1;
  Engine::Net::HttpRequest request;
  request.Url = baseUrl + "/api/" + name;
  request.Body = Backend::PercentEscapeBody(args.dump());
  const auto result = Engine::Net::HttpClient::SendBlocking(request);
  // With exceptions off, text that is not JSON gives a discarded value instead of a throw, so
  // callers check is_object() before reading fields.
  nlohmann::json reply = nlohmann::json::parse(result.Body, nullptr, false);
  // Function replies arrive as JSON text inside a JSON string.
  if (reply.is_string()) reply = nlohmann::json::parse(reply.get<std::string>(), nullptr, false);
  return reply;
}

std::map<std::string, int64_t> ServerCards(const std::string& baseUrl, const std::string& ticket) {
  std::map<std::string, int64_t> cards;
  const nlohmann::json reply = CallFunction(baseUrl, ticket, "FetchInventory", nlohmann::json::object());
  EXPECT_TRUE(reply.is_object() && reply.value("Success", false)) << reply.dump().substr(0, 300);
  if (!reply.is_object() || !reply.contains("Payload")) return cards;
  // Entries with the same ItemId add up, and one without RemainingUses counts as 1: two entries of
  // a card, one with 3 uses and one without the field, give 4.
  for (const auto& item : reply["Payload"]["Inventory"])
    if (Backend::ItemClasses::IsCard(item["ItemClass"].get<std::string>()))
      cards[item["ItemId"]] += item.value("RemainingUses", int64_t{1});
  return cards;
}

std::map<std::string, int64_t> DeviceCards() {
  std::map<std::string, int64_t> cards;
  const auto* inventory = Scripts::Inventory::Instance();
  if (!inventory) return cards;
  for (const auto* list :
       {&inventory->PlayerManagerInventory, &inventory->PlayerBusinessInventory, &inventory->PlayerGearInventory})
    for (const auto& item : *list) cards[item.ItemId] += item.ItemCount;
  return cards;
}

bool StartServerWithTestGrants(Server::LocalServer& server, const std::filesystem::path& dataDir) {
  std::vector<std::unique_ptr<Server::ServerModule>> extra;
  extra.push_back(std::make_unique<ServerTests::TestGrantModule>());
  return server.Start(SampleServerSettings(dataDir), std::move(extra));
}

ConfigCopy::ConfigCopy() {
  std::filesystem::copy(SourceDir() / "content" / "config", dir_.Path() / "config",
                        std::filesystem::copy_options::recursive);
  std::filesystem::copy(SourceDir() / "content" / "catalog", dir_.Path() / "catalog",
                        std::filesystem::copy_options::recursive);
}

void ConfigCopy::EditTable(const std::string& name, const std::function<void(nlohmann::json&)>& edit) {
  const auto file = dir_.Path() / "config" / "tables" / (name + ".json");
  // The table is read and parsed completely before the file is truncated below; opening the output
  // first would leave nothing to parse.
  std::ifstream in(file);
  nlohmann::json table = nlohmann::json::parse(in);
  edit(table);
  std::ofstream(file, std::ios::trunc) << table.dump(1);
}

void ConfigCopy::BumpVersion(int version) {
  const auto titleFile = dir_.Path() / "config" / "title_data.json";
  std::ifstream in(titleFile);
  nlohmann::json title = nlohmann::json::parse(in);
  // The title data holds the version as text and the table file holds it as a bare number: version
  // 7 is written as "7" under the three keys and as 7 in ConfigVersion.json.
  for (const char* key : {"ConfigVersion", "_DEPLOYING_ConfigVersion", "_STAGED_ConfigVersion"})
    title[key] = std::to_string(version);
  std::ofstream(titleFile, std::ios::trunc) << title.dump(1);
  std::ofstream(dir_.Path() / "config" / "tables" / "ConfigVersion.json", std::ios::trunc) << version;
}

void ConfigCopy::RemoveTables() { std::filesystem::remove_all(dir_.Path() / "config" / "tables"); }

}  // namespace E2E
