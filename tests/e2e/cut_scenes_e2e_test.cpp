// The unlock cut-scene in the booted game: the server grants two vidlings
// the player never had; each plays its cut-scene in turn, freezes at the tap
// prompt until a real tap, and after it the room the vidling boosts
// celebrates. Pictures of the frozen prompt go to the build folder.
#include <filesystem>

#include <gtest/gtest.h>

#include "backend/call_layer/backend_wrappers.h"
#include "backend/wire/run_wire.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "core/prestige_grant.h"
#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "engine/ui/input.h"
#include "screens/cut_scenes/unlock_animation.h"
#include "screens/cut_scenes/upgrade_game.h"
#include "screens/cut_scenes/vidling_upgrade_window.h"
#include "screens/games/generators_panel.h"
#include "screens/pages/panel.h"
#include "screens/window_manager.h"
#include "server/items/item_grants.h"
#include "server/items/server_catalog.h"
#include "server/local_server.h"
#include "tests/e2e/game_harness.h"
#include "tests/e2e/picture_checks.h"

namespace {

using Json = nlohmann::json;
using Scripts::UI::UnlockAnimation;

// Runs the cut-scene windows in a game connected to a local server that the fixture starts with
// one extra function. GrantCardsRequest carries item ids to that function, GrantCardsModule adds
// the cards on the server, and the first test passes the reply to RunGrants::ApplyServerGrant,
// from which the unlock scenes follow. The second test needs no grant: it builds its items by hand
// and starts the two rank-up windows directly. In both, a scene counts as frozen at its prompt
// once CanClose is true, and a tap then closes it. The server has to be running before the session
// starts and may stop only after the session has ended.
struct GrantCardsRequest : Backend::DefaultParameters {
  std::vector<std::string> ItemIds;
  VH_FIELDS_EXTENDS(GrantCardsRequest, Backend::DefaultParameters, ItemIds)
};

// "TestGrantCards" {ItemIds}: one card of each, answered as a run's grant is.
class GrantCardsModule final : public Server::ServerModule {
 public:
  std::string_view Name() const override { return "test-grant-cards"; }
  void Register(Server::ModuleRegistry& registry) override {
    registry.AddFunction("TestGrantCards", [](Server::RequestContext& ctx, const Json& args) {
      const auto catalog = Server::ServerCatalog::For(ctx.Settings);
      Json granted = Json::array();
      for (const auto& id : args.value("ItemIds", Json::array())) {
        // The ids are handled in order, and the first that is unknown or cannot be added ends the
        // call with an error, so a reply that succeeds has one entry for each id sent.
        const auto* item = catalog->Find(id.get<std::string>());
        if (!item) return Server::FunctionResult::Error("no item");
        std::optional<Json> card = Server::ItemGrants::AddCards(ctx, *item, 1);
        if (!card) return Server::FunctionResult::Error("not granted");
        granted.push_back(*card);
      }
      // The currencies are an empty object and not left out, so the reply has the form of a run's
      // grant that pays no money.
      return Server::FunctionResult::Ok(Json{{"ItemGrantResults", granted}, {"Currencies", Json::object()}});
    });
  }
};

class CutScenesE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    Server::ServerSettings settings;
    // The server's database has its own folder, apart from the one where the game keeps its data.
    settings.DatabasePath = (serverDir.Path() / "backend.sqlite").string();
    settings.ContentFolder = E2E::ContentDir().string();
    settings.NowMs = E2E::SharedClockMs;
    // A first card of the sample's vidlings changes nothing (1x); here it
    // doubles revenue, so the room has something to celebrate.
    config.EditTable("Managers", [](Json& rows) {
      // The table holds its values as text, so the level is compared with "0" and the new
      // multiplier is written as a string. Rows of another type or level stay as they are.
      for (auto& row : rows)
        if (row.value("Type", "") == "Manager" && row.value("Level", "") == "0") row["StartMoneyMultiplier"] = "2.0";
    });
    settings.ConfigFolder = (config.Path() / "config").string();
    std::vector<std::unique_ptr<Server::ServerModule>> extra;
    extra.push_back(std::make_unique<GrantCardsModule>());
    // The tables are edited before this call so that the server starts with the doubled
    // multiplier. The address is asked for only afterwards, when the server is up.
    ASSERT_TRUE(server.Start(settings, std::move(extra)));
    options.BackendUrl = server.BaseUrl();
    session = std::make_unique<E2E::GameSession>(data.Path(), options);
    ASSERT_TRUE(session->ReachMainWorld());
    session->Frames(150);
    input = Engine::Input::UseHeadless();
  }
  void TearDown() override {
    Engine::Input::SetSource(nullptr);
    // The session goes first because quitting writes the save, and the server must still be there
    // to take it.
    session.reset();
    server.Stop();
  }
  void Tap() { session->TapAt(*input, {540, 300}); }

  // Members are destroyed in reverse order, so the folders and the server declared here outlive
  // the session even if SetUp stops half-way.
  E2E::ConfigCopy config;
  TestSupport::TempDir serverDir, data;
  Server::LocalServer server;
  Vidhouse::GameOptions options;
  std::unique_ptr<E2E::GameSession> session;
  std::shared_ptr<Engine::HeadlessInput> input;
};

TEST_F(CutScenesE2ETest, TwoVidlingsFromTheServerPlayTheirUnlockInTurnAndTheRoomCelebrates) {
  auto* manager = Scripts::UI::WindowManager::Instance();
  auto* inventory = Scripts::Inventory::Instance();
  auto* managers = Scripts::Managers::Instance();
  auto* generators = Scripts::Generators::Instance();
  auto* games = Scripts::UI::Panel::FindPanel<Scripts::UI::GeneratorsPanel>();
  ASSERT_TRUE(manager && inventory && managers && generators && games);
  auto* unlock = manager->GetWindow<UnlockAnimation>();
  ASSERT_NE(unlock, nullptr);
  // Windows that open by themselves after start-up must be gone first, or they could hold back the
  // cut-scene or take its tap.
  ASSERT_TRUE(session->StepUntil([&] { return !manager->AnyWindowOpen(); }, 1200));

  // Two vidlings the player lacks, the first boosting an opened room.
  std::vector<std::string> ids;
  // Rooms that are not opened, at level 0, are passed over, because the test ends by watching the
  // room celebrate. For the first opened room with a missing vidling, that one vidling is taken
  // and the search stops.
  for (const auto& slot : generators->ActiveGenerators) {
    if (!slot.SaveData || slot.SaveData->Level == 0) continue;
    for (const auto& vidling : managers->AllManagers)
      if (vidling.AffectId == slot.Id() && !inventory->GetItem(vidling.Id)) {
        ids.push_back(vidling.Id);
        break;
      }
    if (!ids.empty()) break;
  }
  // The size test does two jobs: it stops after the second id, and it adds nothing when no first
  // one was found. In that case the assertion below fails on a count of 0.
  for (const auto& vidling : managers->AllManagers)
    if (ids.size() == 1 && vidling.Id != ids[0] && !inventory->GetItem(vidling.Id)) ids.push_back(vidling.Id);
  ASSERT_EQ(ids.size(), 2u);

  Backend::ServerScriptRequest<GrantCardsRequest> request;
  request.FunctionName = "TestGrantCards";
  request.FunctionParameter.ItemIds = ids;
  bool replied = false;
  // The reply handler does what the game does with a grant. It refers to the local flag, so the
  // test waits for the reply before going on.
  Backend::BackendWrappers::Instance()->ExecuteAzureFunction<Backend::RunGrantResponse>(
      std::move(request), [&replied](const Backend::RunGrantResponse& reply) {
        replied = true;
        Scripts::RunGrants::ApplyServerGrant(reply, "test");
      });
  ASSERT_TRUE(session->StepUntil([&] { return replied; }, 600));
  // Read after the grant but before the first scene is closed, so that only celebrations from here
  // on are counted.
  const int celebrationsBefore = games->StatUpsFinished;

  for (size_t scene = 0; scene < ids.size(); ++scene) {
    // The scenes are expected in the order in which the ids were sent. Waiting for CanClose
    // matters because the window is open well before it reaches its prompt.
    ASSERT_TRUE(session->StepUntil([&] { return unlock->IsOpen && unlock->CanClose; }, 900)) << scene;
    EXPECT_EQ(unlock->CurrentItem(), ids[scene]);
    session->Frames(40);  // the prompt's fade; the scene stays frozen
    EXPECT_TRUE(unlock->IsOpen);
    EXPECT_EQ(unlock->Base->TimeScale, 0.f);
    EXPECT_GT(unlock->TapToContinue->GetAlpha(), 0.99f);
    EXPECT_GT(unlock->BannerText->GetAlpha(), 0.99f);
    // A brace left in the text would show that a placeholder was not filled in.
    EXPECT_EQ(unlock->DescriptionText->GetText().find('{'), std::string::npos) << unlock->DescriptionText->GetText();
    if (scene == 0) {
      EXPECT_TRUE(E2E::Shown(unlock->DescriptionText->GetSceneObject()));
      E2E::SaveDocPicture("cut_scene_unlock_prompt");
    }
    Tap();
    ASSERT_TRUE(session->StepUntil([&] { return !unlock->IsOpen; }, 600)) << scene;
  }
  // The first vidling's room celebrated its new multipliers.
  EXPECT_TRUE(session->StepUntil([&] { return games->StatUpsFinished > celebrationsBefore; }, 900));
  // With both scenes played, nothing may be left waiting to be shown.
  EXPECT_TRUE(UnlockAnimation::Pending().empty());
}

// The two rank-up cut-scenes over the real games screen, each frozen at its
// prompt (the pictures), then closed by a tap with their callback run once.
TEST_F(CutScenesE2ETest, RankUpCutScenesFreezeAtTheirPromptsAndATapClosesThem) {
  auto* manager = Scripts::UI::WindowManager::Instance();
  auto* managers = Scripts::Managers::Instance();
  auto* games = Scripts::UI::Panel::FindPanel<Scripts::UI::GeneratorsPanel>();
  ASSERT_TRUE(manager && managers && games);
  ASSERT_TRUE(session->StepUntil([&] { return !manager->AnyWindowOpen(); }, 1200));
  ASSERT_FALSE(managers->AllManagers.empty());
  ASSERT_FALSE(managers->AllBusinesses.empty());

  // A vidling just ranked from 2 to 3.
  Scripts::ItemInstance vidling;
  // The item is made by hand and never enters the inventory, so the test needs neither a grant nor
  // a real rank-up.
  vidling.Definition = managers->AllManagers.front();
  vidling.ItemId = vidling.Definition.Id;
  vidling.Rank = 3;
  vidling.ItemCount = 2;
  // One counter serves both windows: it must be 1 after the first and 2 after the second, so a
  // callback that ran twice or not at all would show.
  int done = 0;
  auto* vidlingWindow = manager->ShowWindow<Scripts::UI::VidlingUpgradeWindow>();
  ASSERT_NE(vidlingWindow, nullptr);
  vidlingWindow->StartAnimation(vidling, [&done] { ++done; });
  ASSERT_TRUE(session->StepUntil([&] { return vidlingWindow->CanClose; }, 600));
  session->Frames(40);
  // Ranks count from 0 and the screen shows levels from 1, so rank 3 appears as 4.
  EXPECT_EQ(vidlingWindow->LevelText->GetText(), "4");
  EXPECT_EQ(vidlingWindow->DetailsText->GetText().find('{'), std::string::npos) << vidlingWindow->DetailsText->GetText();
  EXPECT_TRUE(E2E::Shown(vidlingWindow->DetailsText->GetSceneObject()));
  E2E::SaveDocPicture("cut_scene_vidling_prompt");
  Tap();
  ASSERT_TRUE(session->StepUntil([&] { return !vidlingWindow->IsOpen; }, 600));
  EXPECT_EQ(done, 1);

  // A game card raised to rank 2 (level 3), with its room's pictures.
  Scripts::ItemInstance game;
  // A card of one game, whose room the house has.
  game.Definition = managers->AllBusinesses.front();
  // The front entry is only a fallback. The loop replaces it with the first game card whose room
  // has a display, since the scene uses that room's picture.
  for (const auto& business : managers->AllBusinesses)
    if (games->FindDisplay(business.AffectId)) {
      game.Definition = business;
      break;
    }
  game.ItemId = game.Definition.Id;
  game.Rank = 2;
  game.ItemCount = 1;
  Engine::SpritePtr room, oldComputer, newComputer;
  // A missing display or picture leaves the sprite null, and the scene is then started without it.
  if (Scripts::UI::GeneratorDisplay* gd = games->FindDisplay(game.Definition.AffectId))
    if (gd->RoomImage) room = gd->RoomImage->SourceSprite;
  // The check for more than two sprites guards index 2. Entries 1 and 2 are the computers before
  // and after a rise from rank 1 to rank 2.
  if (games->ComputerSprites.size() > 2) {
    oldComputer = games->ComputerSprites[1];
    newComputer = games->ComputerSprites[2];
  }
  auto* gameWindow = manager->ShowWindow<Scripts::UI::UpgradeGame>();
  ASSERT_NE(gameWindow, nullptr);
  // The level is passed separately as 3, which is rank 2 counted from 1, and is the number
  // expected on the screen below.
  gameWindow->StartAnimation(game, room, oldComputer, newComputer, 3, [&done] { ++done; });
  ASSERT_TRUE(session->StepUntil([&] { return gameWindow->CanClose; }, 600));
  session->Frames(40);
  EXPECT_EQ(gameWindow->LevelNumber->GetText(), "3");
  EXPECT_EQ(gameWindow->BannerText->GetText().find('{'), std::string::npos) << gameWindow->BannerText->GetText();
  EXPECT_TRUE(E2E::Shown(gameWindow->DetailsText->GetSceneObject()));
  E2E::SaveDocPicture("cut_scene_game_prompt");
  Tap();
  ASSERT_TRUE(session->StepUntil([&] { return !gameWindow->IsOpen; }, 600));
  EXPECT_EQ(done, 2);
}

}  // namespace
