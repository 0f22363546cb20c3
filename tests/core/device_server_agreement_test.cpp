// The device's prediction of every server-owned bundle opening equals the
// server's "ProcessItems" grant, checked by the call layer's own validator:
// every sample bundle, prestige 0 to 12, 200 seeds each, with none, all and
// half of the must-own cards owned, many openings in flight at once; and in
// an event world, where the device's lists hold only that world's cards but
// every world's cards count as owned, on both sides.
#include <cstdlib>

#include <gtest/gtest.h>

#include "backend/backend_client.h"
#include "backend/call_layer/backend_wrappers.h"
#include "backend/call_layer/call_layer_hooks.h"
#include "backend/config/config.h"
#include "backend/config/config_folder.h"
#include "backend/save_game.h"
#include "backend/config/config_loader.h"
#include "backend/items/purchase_date.h"
#include "backend/login/backend_login.h"
#include "core/catalog.h"
#include "core/gacha.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "tests/server/items_fixture.h"

namespace {

using Json = nlohmann::json;

class AgreementHooks final : public Backend::CallLayerHooks {
 public:
  int ServerErrors = 0;
  int OtherPopUps = 0;
  std::string WorldId = "main", ConfigId = "main";
  Backend::ActiveWorldInfo ActiveWorld() const override {
    Backend::ActiveWorldInfo w;
    w.HasActiveWorldData = true;
    w.Id = WorldId;
    w.ConfigId = ConfigId;
    w.CatalogId = "main";
    w.Prestige = 0;
    return w;
  }
  Backend::CallLayerSettings Settings() const override {
    Backend::CallLayerSettings s;
    s.Initialized = true;
    s.MainWorldId = "main";
    return s;
  }
  std::string ActiveWorldCurrency() const override { return "main_Soft"; }
  void ShowPopUp(const std::string& title, const std::string&, const std::string&, const std::string&,
                 std::function<void()>) override {
    (title == "Server Error!" ? ServerErrors : OtherPopUps)++;
  }
  void ShowServerIssuePopUp(bool, const std::string&, const std::string&) override { ++OtherPopUps; }
  void QuitApplication() override {}
};

class DeviceServerAgreementTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Hundreds of thousands of calls: their timing lines would drown the output.
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Warning);
    Server::ServerSettings settings;
    settings.ConfigFolder = std::string(VIDHOUSE_TEST_SOURCE_DIR) + "/content/config";
    settings.DatabasePath = "";  // in memory: hundreds of thousands of openings
    settings.WorkerThreads = 8;
    std::vector<std::unique_ptr<Server::ServerModule>> extra;
    extra.push_back(std::make_unique<ServerTests::TestGrantModule>());
    ASSERT_TRUE(server.Start(settings, std::move(extra)));
    Backend::BackendClient::SetBaseUrl(server.BaseUrl());
    Backend::BackendClient::SetTitleId("VIDHOUSE");
    Backend::BackendClient::SetTimeoutSeconds(30);
    Backend::InstallHooks(hooks);

    auto* services = Engine::SceneObject::Create("Services");
    layer = services->AddComponent<Backend::BackendWrappers>();
    login = services->AddComponent<Backend::BackendLogin>();
    config = services->AddComponent<Scripts::Configs::Config>();
    worlds = services->AddComponent<Scripts::Worlds>();
    inventory = services->AddComponent<Scripts::Inventory>();
    managers = services->AddComponent<Scripts::Managers>();
    catalog = services->AddComponent<Scripts::Catalog>();
    Scripts::Configs::ConfigFolder folder;
    ASSERT_TRUE(Scripts::Configs::ReadConfigFolder(settings.ConfigFolder, folder));
    Scripts::Configs::ConfigLoadInput input;
    input.AllConfigs = &folder.Tables;
    input.ConfigVersion = 1;
    input.GateApplies = false;
    Scripts::Configs::LoadConfigTables(*config, input);
    for (const auto& w : config->Worlds)
      if (w.Id == "main") worlds->ActiveWorldConfig = w;
    for (const auto& item : Server::ServerCatalog::For(settings)->Items) {
      catalog->CatalogItems[item.ItemId] = item;
      if (item.ItemClass == "Bundle") bundleIds.push_back(item.ItemId);
    }
    std::set<std::string> mustOwn;
    for (const auto& [key, categories] : config->PrestigeDropRates["main"])
      for (const auto& [category, drops] : categories)
        for (const auto& drop : drops)
          if (drop.MustOwn) mustOwn.insert(drop.Drop);
    mustOwnCards.assign(mustOwn.begin(), mustOwn.end());
    Scripts::SaveGame::GlobalData.emplace();
    Frames(1);
  }
  void TearDown() override {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Log);
    Backend::InstallHooks(nullptr);
    Scripts::SaveGame::ClearRecords();
    EngineTest::TearDown();
    server.Stop();
  }

  Json Post(const std::string& path, const Json& body) {
    Engine::Net::HttpRequest request;
    request.Url = server.BaseUrl() + path;
    request.Body = path.rfind("/api/", 0) == 0 ? Backend::PercentEscapeBody(body.dump()) : body.dump();
    request.TimeoutSeconds = 30;
    auto result = Engine::Net::HttpClient::SendBlocking(request);
    Json reply = Json::parse(result.Body, nullptr, false);
    if (reply.is_string()) reply = Json::parse(reply.get<std::string>(), nullptr, false);
    return reply;
  }
  Json Function(const std::string& name, Json args) {
    args["SessionTicket"] = Backend::BackendClient::CurrentSession().SessionTicket;
    Json reply = Post("/api/" + name, args);
    EXPECT_TRUE(reply.is_object() && reply.value("Success", false)) << name << ": " << reply.dump().substr(0, 300);
    return reply.is_object() ? reply["Payload"] : Json();
  }

  // Plays in `worldId` from now on, as the game does once it loaded the world:
  // the calls name it and the vidlings' lists hold its cards.
  void EnterWorld(const std::string& worldId) {
    for (const auto& w : config->Worlds)
      if (w.Id == worldId) worlds->ActiveWorldConfig = w;
    ASSERT_EQ(worlds->ActiveWorldConfig->Id, worldId);
    hooks->WorldId = worldId;
    hooks->ConfigId = worlds->ActiveWorldConfig->ConfigId;
    managers->Build(*config, worlds->ActiveWorldConfig->ConfigId, "main");
  }

  // A new player at `prestige` owning `owned`, holding `seeds` instances of every bundle.
  void NewPlayer(const std::string& name, int prestige, const std::vector<std::string>& owned, int seeds,
                 const std::string& worldId = "main") {
    Json r = Post("/Client/LoginWithCustomID", Json{{"CustomId", name}, {"CreateAccount", true}});
    ASSERT_TRUE(r.contains("data")) << r.dump();
    Backend::BackendClient::EditSession().PlayerId = r["data"]["PlayerId"];
    Backend::BackendClient::EditSession().SessionTicket = r["data"]["SessionTicket"];
    Backend::BackendClient::EditSession().ConfigVersion = 1;
    Function("TestSetPrestige", Json{{"WorldId", worldId}, {"Prestige", prestige}});
    for (const auto& id : owned) Function("TestGive", Json{{"ItemId", id}});
    Function("TestGiveBundles", Json{{"ItemIds", bundleIds}, {"Count", seeds}, {"BaseMs", 1'700'000'000'000}});
    Scripts::FetchInventoryResult fetched;
    ASSERT_TRUE(Engine::Fields::FromJson(Function("FetchInventory", Json{{"ConfigVersion", 1}}), fetched, "fetch"));
    inventory->OnFetchResult(fetched);
    Scripts::SaveGame::GlobalData->WorldIdToPrestigeCount[worldId] = prestige;
    pending = fetched.Inventory;
  }

  // Predicts and sends every pending bundle, `inFlight` at a time; returns how many agreed.
  int OpenAll(size_t inFlight) {
    int agreed = 0, answered = 0, sent = 0;
    for (const auto& instance : pending) {
      if (instance.ItemClass != "Bundle") continue;
      const uint32_t seed = Scripts::Orrindale::BackendExtensions::GetStableHashcode(instance, Backend::BackendClient::CurrentSession().PlayerId);
      const auto prediction = Scripts::Gacha::OpenForPlayer(catalog->CatalogItems.at(instance.ItemId), seed);
      Backend::ServerScriptRequest<Backend::AzureProcessItemsRequest> request;
      request.FunctionName = "ProcessItems";
      request.FunctionParameter.ItemInstanceIds = {instance.ItemInstanceId};
      request.FunctionParameter.Seed = seed;
      const int errorsBefore = hooks->ServerErrors;
      (void)errorsBefore;
      layer->ExecuteAzureGrantItemsFunction(
          std::move(request), [&](const Backend::GrantItemsResponse&) { ++agreed, ++answered; },
          prediction.Items.ToMap(), prediction.Currencies.ToMap(), true);
      ++sent;
      while (static_cast<size_t>(sent - answered - hooks->ServerErrors - hooks->OtherPopUps) >= inFlight) Frames(1);
    }
    for (int i = 0; i < 100000 && answered + hooks->ServerErrors + hooks->OtherPopUps < sent; ++i) Frames(1);
    EXPECT_EQ(answered + hooks->ServerErrors + hooks->OtherPopUps, sent) << "every opening answered";
    return agreed;
  }

  TestSupport::TempDir dir;
  Server::LocalServer server;
  std::shared_ptr<AgreementHooks> hooks = std::make_shared<AgreementHooks>();
  Backend::BackendWrappers* layer = nullptr;
  Backend::BackendLogin* login = nullptr;
  Scripts::Configs::Config* config = nullptr;
  Scripts::Worlds* worlds = nullptr;
  Scripts::Inventory* inventory = nullptr;
  Scripts::Managers* managers = nullptr;
  Scripts::Catalog* catalog = nullptr;
  std::vector<std::string> bundleIds;
  std::vector<std::string> mustOwnCards;
  std::vector<Backend::ItemInstance> pending;
};

// One case per prestige and owned set, so the 39 cases (each its own server)
// run side by side under ctest.
class DeviceServerAgreement : public DeviceServerAgreementTest,
                              public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(DeviceServerAgreement, EveryBundleAndSeedAgrees) {
  // VIDHOUSE_AGREEMENT_SEEDS lowers or raises the seed count for a quick look.
  const char* seedsText = std::getenv("VIDHOUSE_AGREEMENT_SEEDS");
  const int seeds = seedsText ? std::max(1, std::atoi(seedsText)) : 200;
  const auto [prestige, setIndex] = GetParam();
  ASSERT_GE(bundleIds.size(), 40u);
  ASSERT_FALSE(mustOwnCards.empty()) << "the sample has must-own cards";
  std::vector<std::string> owned;
  if (setIndex == 1) owned = mustOwnCards;
  if (setIndex == 2)
    for (size_t i = 0; i < mustOwnCards.size(); i += 2) owned.push_back(mustOwnCards[i]);
  NewPlayer("agree", prestige, owned, seeds);
  const int bundles = static_cast<int>(bundleIds.size()) * seeds;
  ASSERT_EQ(static_cast<int>(pending.size()), bundles + static_cast<int>(owned.size()));
  // Openings run in parallel on the server: up to 64 in flight.
  const int agreed = OpenAll(64);
  EXPECT_EQ(hooks->ServerErrors, 0) << "mismatches";
  EXPECT_EQ(hooks->OtherPopUps, 0);
  EXPECT_EQ(agreed, bundles);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  static const char* const sets[] = {"NoneOwned", "AllMustOwnOwned", "HalfMustOwnOwned"};
  return "Prestige" + std::to_string(std::get<0>(info.param)) + "_" + sets[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(PrestigesAndOwnedSets, DeviceServerAgreement,
                         ::testing::Combine(::testing::Range(0, 13), ::testing::Values(0, 1, 2)), CaseName);

// An event world's vidlings list holds only its own cards, so the main
// world's must-own cards leave the device's lists there; they are still owned
// (the server holds them), and both sides must open with them counted.
class EventWorldAgreement : public DeviceServerAgreementTest, public ::testing::WithParamInterface<int> {};

TEST_P(EventWorldAgreement, EveryBundleAgreesWithTheMainWorldsCardsOwned) {
  const int prestige = GetParam();
  EnterWorld("winter_warmup");
  NewPlayer("agree-event", prestige, mustOwnCards, 20, "winter_warmup");
  EnterWorld("winter_warmup");  // the world's load sorts the fetched cards
  for (const std::string& card : mustOwnCards)
    EXPECT_EQ(inventory->getAllItems().count(card), 1u) << card << " is owned in every world";
  const int bundles = static_cast<int>(bundleIds.size()) * 20;
  const int agreed = OpenAll(64);
  EXPECT_EQ(hooks->ServerErrors, 0) << "mismatches";
  EXPECT_EQ(hooks->OtherPopUps, 0);
  EXPECT_EQ(agreed, bundles);
}

INSTANTIATE_TEST_SUITE_P(Prestiges, EventWorldAgreement, ::testing::Values(1, 4, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Prestige" + std::to_string(info.param);
                         });

}  // namespace
