// The vidlings tab in the booted game against the loopback backend: the list
// shows the player's cards, and missing cards are bought for a vidling (once,
// whatever the taps), refused without losing anything, refused on the device
// for a Legendary, and consistent with the server after a restart that cut a
// purchase short. Screenshots of the moments go to <build>/vidlings-shots.
#include <gtest/gtest.h>

#include <cstdlib>

#include "backend/backend_client.h"
#include "backend/call_layer/percent_escape.h"
#include "backend/login/backend_login.h"
#include "core/economy.h"
#include "core/game.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "engine/net/http_client.h"
#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "screens/cards/manager_card.h"
#include "screens/crate_reveal/purchase_blocker.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/pages/panel.h"
#include "screens/vidlings/manager_panel.h"
#include "screens/vidlings/not_enough_cards_window.h"
#include "screens/window_manager.h"
#include "tests/e2e/game_harness.h"
#include "tests/e2e/picture_checks.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/doc_pictures.h"

namespace {

using Json = nlohmann::json;
using Scripts::UI::ManagerCard;
using Scripts::UI::ManagerPanel;
using Scripts::UI::NotEnoughCardsWindow;

std::filesystem::path Shots() { return std::filesystem::path(std::getenv("VIDHOUSE_BUILD_DIR")) / "vidlings-shots"; }

// A picture of the docs, also checked against docs/images/<name>.png.
void DocShot(const std::string& name) {
  std::filesystem::create_directories(Shots());
  Engine::SoftwareRenderer picture;
  picture.Draw(Engine::UiRendering::LastMesh());
  const std::filesystem::path file = Shots() / (name + ".png");
  ASSERT_TRUE(picture.SavePng(file.string()));
  TestSupport::CheckDocPicture(name, file);
}

ManagerPanel* Vidlings() { return Scripts::UI::Panel::FindPanel<ManagerPanel>(); }
NotEnoughCardsWindow* Missing() {
  auto* windows = Scripts::UI::WindowManager::Instance();
  return windows ? windows->GetWindow<NotEnoughCardsWindow>() : nullptr;
}
ManagerCard* CardOf(const std::string& id) {
  for (const auto& card : Vidlings()->ManagerUIs)
    if (card && card->Definition.Id == id) return card.Get();
  return nullptr;
}
bool BlockerOpen() {
  auto* windows = Scripts::UI::WindowManager::Instance();
  auto* blocker = windows ? windows->GetWindow<Scripts::UI::PurchaseBlocker>() : nullptr;
  return blocker && blocker->Holds() > 0;
}
bool PopUpShown() {
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  return alerts && alerts->IsShowing();
}
double DeviceHard() { return Scripts::Economy::Instance()->Balance("HA"); }
int DeviceCards(const std::string& id) {
  const Scripts::ItemInstance* item = Scripts::Inventory::Instance()->GetItem(id);
  return item ? item->ItemCount : 0;
}

class VidlingsListEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(E2E::StartServerWithTestGrants(server, serverDir.Path()));
    options.BackendUrl = server.BaseUrl();
  }
  void TearDown() override { server.Stop(); }

  Json Function(const std::string& name, Json args) { return E2E::CallFunction(server.BaseUrl(), ticket, name, std::move(args)); }
  int64_t ServerHard() { return Function("FetchInventory", Json::object())["Payload"]["Currencies"].value("HA", int64_t{0}); }
  int64_t ServerCards(const std::string& id) {
    const auto cards = E2E::ServerCards(server.BaseUrl(), ticket);
    return cards.count(id) ? cards.at(id) : 0;
  }
  // A first start makes the player; the server then holds these cards and 1000 HA.
  void PreparePlayer(const std::vector<std::pair<std::string, int>>& cards) {
    E2E::GameSession first(data.Path(), options);
    ASSERT_TRUE(first.ReachMainWorld());
    ticket = Backend::BackendClient::CurrentSession().SessionTicket;
    for (const auto& [id, count] : cards) Function("TestGive", Json{{"ItemId", id}, {"Count", count}});
    Function("TestGive", Json{{"Currency", "HA"}, {"Amount", 1000 - ServerHard()}});
  }
  std::unique_ptr<E2E::GameSession> Boot() {
    auto session = std::make_unique<E2E::GameSession>(data.Path(), options);
    EXPECT_TRUE(session->ReachMainWorld());
    ticket = Backend::BackendClient::CurrentSession().SessionTicket;
    EXPECT_TRUE(session->StepUntil([] { return Scripts::Game::Instance()->FinishedEverything; }));
    session->Frames(150);  // the loading cover goes
    return session;
  }
  // Opens the missing-cards window for an owned vidling, as its details window does.
  static bool OpenMissing(const std::string& id, bool* done = nullptr) {
    const Scripts::ItemInstance* item = Scripts::Inventory::Instance()->GetItem(id);
    NotEnoughCardsWindow* window = Missing();
    if (!item || !window) return false;
    Scripts::UI::WindowManager::Instance()->ShowWindow<NotEnoughCardsWindow>();
    window->SetData(*item, [done] {
      if (done) *done = true;
    });
    return true;
  }

  TestSupport::TempDir serverDir, data;
  Server::LocalServer server;
  Vidhouse::GameOptions options;
  std::string ticket;
};

TEST_F(VidlingsListEndToEndTest, ThePlayerOpensTheVidlingsAndBuysTheMissingCardsOnce) {
  // vid_ava (Common) lacks 2 cards for rank 1; vid_ben has 1 of 2; vid_ivy is a Legendary short of cards.
  PreparePlayer({{"vid_ava", 1}, {"vid_ben", 2}, {"vid_ivy", 1}});
  auto session = Boot();
  ASSERT_NE(Vidlings(), nullptr);
  ASSERT_TRUE(E2E::ScriptedPlayer::Tap("ManagersButton"));
  ASSERT_TRUE(session->StepUntil([] { return Scripts::UI::Panel::IsActive<ManagerPanel>(); }, 120));
  session->Frames(60);
  ManagerCard* ava = CardOf("vid_ava");
  ASSERT_NE(ava, nullptr);
  EXPECT_EQ(ava->MainContent->Alpha, 1.f);
  EXPECT_EQ(ava->ProgressText->GetText(), "0/2");
  EXPECT_GE(Vidlings()->OwnedCount(), 3);
  EXPECT_NE(Vidlings()->TitleText->GetText().find("Vidlings: "), std::string::npos);
  EXPECT_TRUE(Vidlings()->LockedTitle->ActiveSelf());
  EXPECT_TRUE(E2E::Shown(ava->ProgressText->GetSceneObject()));
  EXPECT_TRUE(E2E::Shown(Vidlings()->TitleText->GetSceneObject()));
  DocShot("vidlings-list");

  // Further down: the locked title, then the vidlings not hired yet; those
  // above the player's level show the lock and the level they unlock at.
  ManagerCard* finn = CardOf("vid_finn");  // unlocks at prestige 1
  ManagerCard* cleo = CardOf("vid_cleo");  // unlocks at prestige 0
  ASSERT_TRUE(finn && cleo);
  EXPECT_EQ(finn->LockedContent->Alpha, 1.f);
  EXPECT_TRUE(finn->Lock->ActiveSelf());
  EXPECT_EQ(finn->UnlockLevel->GetText(), "Level 2");
  EXPECT_FALSE(cleo->Lock->ActiveSelf());
  EXPECT_GT(finn->GetSceneObject()->SiblingIndex(), Vidlings()->LockedTitle->SiblingIndex());
  Vidlings()->Scroller->SetVerticalNormalizedPosition(0.75f);
  session->Frames(30);
  EXPECT_TRUE(E2E::Shown(Vidlings()->LockedTitle.Get()));
  DocShot("vidlings-locked-title");
  Vidlings()->Scroller->SetVerticalNormalizedPosition(0);
  session->Frames(30);
  EXPECT_TRUE(E2E::Shown(finn->UnlockLevel->GetSceneObject()));
  DocShot("vidlings-locked");
  Vidlings()->Scroller->SetVerticalNormalizedPosition(1);
  session->Frames(10);

  // Buy vid_ava's two missing cards: 80 HA, taken once however often Yes is tapped.
  bool done = false;
  ASSERT_TRUE(OpenMissing("vid_ava", &done));
  session->Frames(40);
  EXPECT_TRUE(Missing()->IsOpen);
  EXPECT_EQ(Missing()->CardCountText->GetText(), "2");
  EXPECT_TRUE(E2E::Shown(Missing()->YesButton->GetSceneObject()));
  DocShot("vidlings-missing-cards");
  ASSERT_TRUE(E2E::ScriptedPlayer::Tap(Missing()->YesButton->GetSceneObject()));
  E2E::ScriptedPlayer::Tap(Missing()->YesButton->GetSceneObject());
  Missing()->Purchase();
  EXPECT_EQ(DeviceHard(), 920) << "taken on the device at the tap";
  EXPECT_EQ(DeviceCards("vid_ava"), 1) << "the cards come only with the server's answer";
  ASSERT_TRUE(session->StepUntil([&] { return done; }, 600));
  EXPECT_TRUE(session->StepUntil([] { return !BlockerOpen(); }, 60));
  EXPECT_EQ(DeviceCards("vid_ava"), 3);
  EXPECT_EQ(ServerCards("vid_ava"), 3);
  EXPECT_EQ(ServerHard(), 920);
  EXPECT_EQ(DeviceHard(), 920);
  EXPECT_FALSE(PopUpShown());
  session->Frames(60);
  EXPECT_EQ(ava->ProgressText->GetText(), "2/2") << "the list's card was refreshed";
  EXPECT_TRUE(ava->SheenRunning()) << "ready to rank up";
  EXPECT_TRUE(E2E::Shown(ava->ProgressText->GetSceneObject()));
  DocShot("vidlings-rankable");

  // A Legendary short of cards has no price: nothing is offered, taken or sent.
  ASSERT_TRUE(OpenMissing("vid_ivy"));
  session->Frames(40);
  EXPECT_FALSE(Missing()->IsOpen);
  Missing()->Purchase();
  session->Frames(30);
  EXPECT_EQ(DeviceHard(), 920);
  EXPECT_EQ(ServerHard(), 920);
  EXPECT_FALSE(BlockerOpen());

  // The server refuses (its balance is gone): the device gives the price back,
  // the busy window closes and the error pop-up shows; no card appears.
  Function("TestGive", Json{{"Currency", "HA"}, {"Amount", -ServerHard()}});
  bool refusedDone = false;
  ASSERT_TRUE(OpenMissing("vid_ben", &refusedDone));
  session->Frames(40);
  ASSERT_TRUE(E2E::ScriptedPlayer::Tap(Missing()->YesButton->GetSceneObject()));
  EXPECT_EQ(DeviceHard(), 880);
  ASSERT_TRUE(session->StepUntil([] { return PopUpShown(); }, 600));
  EXPECT_FALSE(refusedDone);
  EXPECT_FALSE(BlockerOpen());
  EXPECT_EQ(DeviceHard(), 920) << "the price was given back";
  EXPECT_EQ(DeviceCards("vid_ben"), 2);
  EXPECT_EQ(ServerCards("vid_ben"), 2);
  EXPECT_EQ(ServerHard(), 0);
}

TEST_F(VidlingsListEndToEndTest, APurchaseCutShortByARestartLeavesDeviceAndServerAgreeing) {
  PreparePlayer({{"vid_ava", 1}});
  {
    auto session = Boot();
    ASSERT_TRUE(OpenMissing("vid_ava"));
    session->Frames(40);
    ASSERT_TRUE(E2E::ScriptedPlayer::Tap(Missing()->YesButton->GetSceneObject()));
    session->Frames(1);  // the request may be on its way; its answer is never handled
  }
  auto session = Boot();
  const int64_t serverHard = ServerHard();
  const int64_t serverCards = ServerCards("vid_ava");
  // Either the server granted (80 taken, 3 cards) or it never saw the request; never half of it.
  EXPECT_TRUE((serverHard == 920 && serverCards == 3) || (serverHard == 1000 && serverCards == 1))
      << serverHard << " HA, " << serverCards << " cards";
  EXPECT_EQ(DeviceHard(), serverHard);
  EXPECT_EQ(DeviceCards("vid_ava"), serverCards);
}

}  // namespace

// Other features (the tutorial, a vidling's room) bring the vidlings page up
// through the core, which reaches the screens through its neighbour calls.
TEST_F(VidlingsListEndToEndTest, TheCoreOpensTheVidlingsPageInTheBootedGame) {
  auto session = Boot();
  ASSERT_FALSE(Scripts::UI::Panel::IsActive<ManagerPanel>());
  Scripts::Managers::OpenManagersUI();
  EXPECT_TRUE(session->StepUntil([] { return Scripts::UI::Panel::IsActive<ManagerPanel>(); }, 120));
}
