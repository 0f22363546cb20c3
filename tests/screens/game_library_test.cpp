// The game library page on a small world: which section each card lands in,
// in what order, and what its entry shows for every state a card can be in.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/screen.h"
#include "screens/library/game_library_panel.h"
#include "screens/vidlings/manager_details_ui.h"
#include "screens/window_manager.h"
#include "tests/screens/screens_world_fixture.h"
#include "toolkit/orr_format.h"
#include "toolkit/ui/ui_services.h"

namespace ScreensTests {
namespace {

using Scripts::ItemType;
using Scripts::Rarity;
using Scripts::UI::GameLibraryEntry;
using Scripts::UI::GameLibraryPanel;

std::string Format(double v) { return Scripts::Orrindale::Orr::FormatDouble(v, 4, 2, " ", false); }

Engine::SpritePtr TestSprite(const char* name) {
  auto sprite = std::make_shared<Engine::Sprite>();
  sprite->Name = name;
  return sprite;
}

class GameLibraryTest : public ProductionTest::ScreensWorld {
 protected:
  void SetUp() override {
    ScreensWorld::SetUp();
    // Rooms a, b, c, d and e are this prestige's slots 0 to 4.
    Load({{"gen_a"}, {"gen_b"}, {"gen_c"}, {"gen_d"}, {"gen_e"}});
    for (int i = 0; i < 5; ++i) Slot(i).SaveData->Level = 1;
    Slot(0).SaveData->Automated = true;
    // gen_other has its room at a later prestige (slot 7); gen_far has none in this world.
    for (const char* id : {"gen_other", "gen_far"}) {
      auto definition = std::make_shared<Scripts::AssetDefinitions::GenratorDefinition>();
      definition->Id = id;
      definition->DisplayName = std::string("Room ") + id;
      definition->Icon = TestSprite(id);
      generators->Definitions[id] = definition;
    }
    Scripts::Configs::GeneratorSlotDefinition later;
    later.Slot = 7;
    later.Id = "gen_other";
    config->Prestiges[{"main", 5}] = {later};
    // Two rank-ups: rank 0 -> 1 needs 2 cards, rank 1 -> 2 needs 5; rank 2 is the top.
    config->Costs[{"main", ItemType::Business, Rarity::Common}] = {{2, 10}, {5, 20}};

    // The world lists a global card first: the page still puts it after the games.
    for (auto [id, game] : std::initializer_list<std::pair<const char*, const char*>>{
             {"biz_global", "global"}, {"biz_a", "gen_a"}, {"biz_b", "gen_b"}, {"biz_c", "gen_c"},
             {"biz_d", "gen_d"}, {"biz_e", "gen_e"}, {"biz_other", "gen_other"}, {"biz_far", "gen_far"},
             {"biz_lost", "gen_gone"}}) {
      Scripts::Configs::ItemDefinition d;
      d.Id = id;
      d.Type = ItemType::Business;
      d.World = "main";
      d.AffectId = game;
      d.Rarity = Rarity::Common;
      d.UnlockPrestige = 2;
      d.DisplayName = std::string("Card ") + id;
      managers->AllBusinesses.push_back(d);
    }
    // Vidlings of gen_a: the common one is owned, the rare one is not.
    for (auto [id, rarity] : {std::pair{"vid_common", Rarity::Common}, std::pair{"vid_rare", Rarity::Rare}}) {
      Scripts::Configs::ItemDefinition v;
      v.Id = id;
      v.Type = ItemType::Manager;
      v.World = "main";
      v.AffectId = "gen_a";
      v.Rarity = rarity;
      managers->AllManagers.push_back(v);
      managers->Icons[id].FullIcon = TestSprite(id);
    }
    Own(ItemType::Manager, "vid_common", "gen_a", 1);

    // Owned cards: a with 3 cards at rank 0 (2 spare of 2), b at its last
    // rank-up (rank 1), d past its last rank-up (rank 2), the global card.
    Own(ItemType::Business, "biz_a", "gen_a", 1, 1, 0, 3);
    Own(ItemType::Business, "biz_b", "gen_b", 1, 1, 1, 1);
    Own(ItemType::Business, "biz_d", "gen_d", 1, 1, 2, 4);
    Own(ItemType::Business, "biz_global", "global", 1, 1, 0, 2);
    // Seen: rooms a, b, d, e and the later prestige's slot 7; c is not.
    Scripts::SaveGame::GlobalData->SeenGenerators["main"] = {0, 1, 3, 4, 7};

    // The window layer with the details window the upgrade button opens.
    Engine::SceneObject* ui = Engine::SceneObject::Create("UI", root);
    ui->Rect.Stretch();
    ui->AddComponent<Engine::Canvas>();
    Engine::SceneObject* layer = Engine::SceneObject::Create("Windows", ui);
    windows = layer->AddComponent<Scripts::UI::WindowManager>();
    windows->Blocker = Engine::SceneObject::Create("Blocker", layer)->AddComponent<Engine::Image>();
    Engine::SceneObject* detailsObject = Engine::SceneObject::Create("ManagerDetailsUI", layer);
    detailsObject->AddComponent<Engine::CanvasGroup>();
    details = detailsObject->AddComponent<Scripts::UI::ManagerDetailsUI>();
    windows->Initialize();

    Engine::SceneObject* page = Engine::SceneObject::Create("GameLibraryPanel", ui);
    page->Rect.Stretch();
    panel = page->AddComponent<GameLibraryPanel>();
    panel->Initialize();
    panel->GenericIcon = TestSprite("generic");
    panel->ProgressComplete = TestSprite("complete");
    panel->Refresh();
  }

  Scripts::GeneratorSlot& Slot(size_t i) { return generators->ActiveGenerators.at(i); }
  GameLibraryEntry& Entry(const std::string& id) {
    GameLibraryEntry* entry = panel->FindEntry(id);
    EXPECT_NE(entry, nullptr) << id;
    return *entry;
  }
  std::vector<std::string> Section(const Engine::Handle<Engine::SceneObject>& section) const {
    std::vector<std::string> names;
    for (const auto& child : section->Children()) names.push_back(child->Name());
    return names;
  }

  GameLibraryPanel* panel = nullptr;
  Scripts::UI::WindowManager* windows = nullptr;
  Scripts::UI::ManagerDetailsUI* details = nullptr;
};

TEST_F(GameLibraryTest, TheWorldsGamesComeFirstBySlotAndCardsWithoutARoomLast) {
  EXPECT_EQ(Section(panel->Active), (std::vector<std::string>{"biz_a", "biz_b", "biz_c", "biz_d", "biz_e"}));
  EXPECT_EQ(Section(panel->Inactive), (std::vector<std::string>{"biz_other", "biz_far", "biz_global", "biz_lost"}));
  EXPECT_TRUE(panel->ActiveTitle->ActiveSelf());
  EXPECT_TRUE(panel->InactiveTitle->ActiveSelf());

  // A room of a later slot moves its entry without disturbing the rest.
  Slot(0).PrestigeSlotDefinition.Slot = 9;
  panel->Refresh();
  EXPECT_EQ(Section(panel->Active), (std::vector<std::string>{"biz_b", "biz_c", "biz_d", "biz_e", "biz_a"}));
}

// What each entry shows. "" for a value means it was never written.
struct EntryCase {
  const char* Id;
  const char* Name;
  const char* Amount;
  float Bar;
  bool Complete;
  const char* Level;
  bool LevelBadge;
  bool ValuesShown;
  const char* Revenue;
  const char* PerSecond;
  bool Seen;
  bool Upgradable;
  const char* UpgradeText;
};

TEST_F(GameLibraryTest, EveryEntryShowsItsCardAndRoom) {
  const std::string revenueA = Format(Slot(0).GetSingleTickRevenue());
  const std::string perSecondA = Format(Slot(0).GetSingleTickRevenue() / Slot(0).GetProductionTime());
  const std::string revenueB = Format(Slot(1).GetSingleTickRevenue());
  const std::string revenueD = Format(Slot(3).GetSingleTickRevenue());
  const std::string revenueE = Format(Slot(4).GetSingleTickRevenue());
  const EntryCase cases[] = {
      // Rankable now: 2 spare of 2 fills the bar; an automated room has a rate.
      {"biz_a", "gen_a", "2/2", 1, true, "1", true, true, revenueA.c_str(), perSecondA.c_str(), true, true, "Upgrade"},
      // Its last rank-up is still to buy: no "MAX" yet, and the button works.
      {"biz_b", "gen_b", "0/5", 0, false, "2", true, true, revenueB.c_str(), "N/A", true, true, "Upgrade"},
      // Unseen and unowned: "0/1", level 1 without its badge, "???" values.
      {"biz_c", "gen_c", "0/1", 0, false, "1", false, true, "???", "???", false, false, "Upgrade"},
      // Past its last rank-up: "MAX", a full bar, nothing to open.
      {"biz_d", "gen_d", "", 1, true, "3", true, true, revenueD.c_str(), "N/A", true, false, "MAX"},
      // Seen but not owned: nothing to upgrade.
      {"biz_e", "gen_e", "0/1", 0, false, "1", true, true, revenueE.c_str(), "N/A", true, false, "Upgrade"},
      // Seen at a later prestige: no room now, so no values at all.
      {"biz_other", "Room gen_other", "0/1", 0, false, "1", true, false, "", "", true, false, "Upgrade"},
      // Never seen in this world.
      {"biz_far", "Room gen_far", "0/1", 0, false, "1", false, true, "???", "???", false, false, "Upgrade"},
      // A global card: its own name, never production values; owned, so shown.
      {"biz_global", "Card biz_global", "1/2", 0.5f, false, "1", true, false, "", "", true, true, "Upgrade"},
      // A card naming a room no package has: like the global card, not owned.
      {"biz_lost", "Card biz_lost", "0/1", 0, false, "1", false, false, "", "", false, false, "Upgrade"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.Id);
    GameLibraryEntry& e = Entry(c.Id);
    EXPECT_EQ(e.GameName->GetText(), c.Name);
    EXPECT_EQ(e.Amount->GetText(), c.Amount);
    EXPECT_FLOAT_EQ(e.ProgressBar->GetSceneObject()->Rect.AnchorMax.x, c.Bar);
    EXPECT_EQ(e.ProgressBar->OverrideSprite == panel->ProgressComplete && e.ProgressBar->OverrideSprite != nullptr,
              c.Complete);
    EXPECT_EQ(e.Level->GetText(), c.Level);
    EXPECT_EQ(e.LevelBg->GetSceneObject()->ActiveSelf(), c.LevelBadge);
    for (const auto* bg : {&e.ViewsASecondBg, &e.ProductionTimeBg, &e.CurrentRevenueBg})
      EXPECT_EQ((*bg)->ActiveSelf(), c.ValuesShown);
    EXPECT_EQ(e.CurrentRevenue->GetText(), c.Revenue);
    EXPECT_EQ(e.ViewsASecond->GetText(), c.PerSecond);
    EXPECT_EQ(e.UnlockedInfo->ActiveSelf(), c.Seen);
    EXPECT_EQ(e.LockedInfo->ActiveSelf(), !c.Seen);
    EXPECT_EQ(e.UpgradeButton->Interactable, c.Upgradable);
    EXPECT_EQ(e.UpgradeText->GetText(), c.UpgradeText);
    const bool grey = e.Icon->GetMaterial() == Scripts::Orrindale::UiServices::GreyScaleMaterial();
    EXPECT_EQ(grey, !c.Seen);
    EXPECT_EQ(e.Room->GetColor().r, c.Seen ? 1.f : 0.5f);
    EXPECT_FALSE(e.Vidling3->GetSceneObject()->ActiveSelf());
  }
  // Pictures and texts that are not in the table.
  EXPECT_EQ(Entry("biz_global").Icon->SourceSprite, panel->GenericIcon);
  EXPECT_TRUE(Entry("biz_global").BoostText->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(Entry("biz_lost").BoostText->GetSceneObject()->ActiveSelf());  // names a room, not every game
  EXPECT_FALSE(Entry("biz_a").BoostText->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(Entry("biz_far").Icon->SourceSprite, generators->Definitions["gen_far"]->Icon);
  EXPECT_EQ(Entry("biz_c").LockedText->GetText(), "Unlocks at\nlevel 3");
  EXPECT_EQ(Entry("biz_a").ProductionTime->GetText(), GameLibraryPanel::CycleText(Slot(0).GetProductionTime()));
  // The game's owned common vidling is shown; the unowned rare one is not.
  EXPECT_TRUE(Entry("biz_a").Vidling1->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(Entry("biz_a").Vidling1->SourceSprite, managers->Icons["vid_common"].FullIcon);
  EXPECT_FALSE(Entry("biz_a").Vidling2->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(Entry("biz_b").Vidling1->GetSceneObject()->ActiveSelf());
}

TEST_F(GameLibraryTest, TheFirstRoomIsUnseenUntilItsFirstLevelPurchaseIsSeen) {
  Scripts::SaveGame::GlobalData->SeenGenerators["main"] = {};
  panel->Refresh();
  EXPECT_FALSE(Entry("biz_a").UnlockedInfo->ActiveSelf());
  EXPECT_EQ(Entry("biz_a").CurrentRevenue->GetText(), "???");
  EXPECT_FALSE(Entry("biz_a").UpgradeButton->Interactable);

  Scripts::SaveGame::GlobalData->SeenGenerators["main"].push_back(0);
  panel->Refresh();
  EXPECT_TRUE(Entry("biz_a").UnlockedInfo->ActiveSelf());
  EXPECT_TRUE(Entry("biz_a").LevelBg->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(Entry("biz_a").CurrentRevenue->GetText(), Format(Slot(0).GetSingleTickRevenue()));
  EXPECT_EQ(Entry("biz_a").Icon->GetMaterial(), nullptr);
}

TEST_F(GameLibraryTest, TheUpgradeTapOpensTheDetailsOnlyWhenTheCurrentRankHasARankUp) {
  TestSupport::LogCapture log;
  struct TapCase {
    const char* Id;
    bool Opens;
  };
  // The last rank-up (biz_b) opens; past it (biz_d) and unowned (biz_e) nothing opens.
  for (const TapCase& c : {TapCase{"biz_a", true}, TapCase{"biz_b", true}, TapCase{"biz_d", false},
                           TapCase{"biz_e", false}, TapCase{"biz_global", true}}) {
    SCOPED_TRACE(c.Id);
    panel->UpgradeTapped(c.Id);
    EXPECT_EQ(details->IsOpen, c.Opens);
    if (details->IsOpen) details->Hide();
    Frames(10);
  }
  EXPECT_EQ(log.Count("Tried to upgrade a business you don't have."), 1u);
}

TEST_F(GameLibraryTest, ARankUpSeenAtTheNextRefreshReachesMaxAtTheTop) {
  Scripts::ItemInstance* b = inventory->GetItem("biz_b");
  ASSERT_NE(b, nullptr);
  b->Rank = 2;
  panel->Refresh();
  EXPECT_EQ(Entry("biz_b").UpgradeText->GetText(), "MAX");
  EXPECT_EQ(Entry("biz_b").Amount->GetText(), "");
  EXPECT_EQ(Entry("biz_b").Level->GetText(), "3");
  EXPECT_FALSE(Entry("biz_b").UpgradeButton->Interactable);
  panel->UpgradeTapped("biz_b");
  EXPECT_FALSE(details->IsOpen);
}

TEST(GameLibraryTexts, ViewsPerSecondNeedsARoomThatRunsByItselfOnAPositiveCycle) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double Revenue, Cycle;
    bool Automated;
    std::string Expected;
  };
  const Case cases[] = {
      {10, 2, true, Format(5)},       {1e9, 0.5, true, Format(2e9)}, {10, 2, false, "N/A"},
      {10, 0, true, "N/A"},           {10, -1, true, "N/A"},         {10, nan, true, "N/A"},
      {10, inf, true, "N/A"},         {nan, 2, true, "N/A"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameLibraryPanel::ViewsPerSecondText(c.Revenue, c.Cycle, c.Automated), c.Expected)
        << c.Revenue << " / " << c.Cycle;
  EXPECT_EQ(GameLibraryPanel::CycleText(90), "1m 30s");
  EXPECT_EQ(GameLibraryPanel::CycleText(0.25), "250ms");
}

TEST_F(GameLibraryTest, ACardThatArrivesWhileThePageIsShownShowsAtOnce) {
  for (const auto& d : managers->AllBusinesses) config->Businesses[d.Id] = d;
  panel->IsOpen = true;
  inventory->AddLocalItems(std::vector<std::pair<std::string, int32_t>>{{"biz_e", 1}}, true);
  EXPECT_TRUE(Entry("biz_e").Instance.has_value());
  EXPECT_TRUE(Entry("biz_e").UpgradeButton->Interactable);
  // A hidden page waits for its next showing.
  panel->IsOpen = false;
  inventory->AddLocalItems(std::vector<std::pair<std::string, int32_t>>{{"biz_c", 1}}, true);
  EXPECT_FALSE(Entry("biz_c").Instance.has_value());
  panel->OnShow();
  EXPECT_TRUE(Entry("biz_c").Instance.has_value());
}

TEST_F(GameLibraryTest, AWorldWithoutGameCardsSaysSoInsteadOfAnEmptyPage) {
  EXPECT_FALSE(panel->EmptyText->ActiveSelf());
  managers->AllBusinesses.clear();
  panel->Initialize();
  panel->Refresh();
  EXPECT_TRUE(panel->Entries.empty());
  EXPECT_TRUE(panel->EmptyText->ActiveSelf());
  EXPECT_FALSE(panel->ActiveTitle->ActiveSelf());
  EXPECT_FALSE(panel->InactiveTitle->ActiveSelf());
}

}  // namespace
}  // namespace ScreensTests
