/*
 * Checks the goal list from the rows it draws to the icon and the sprays of a reward. The list
 * tests configure missions, load the world and then build the list on a canvas, in that order,
 * because the refresh fills the rows from the active missions. They write a mission's saved
 * progress directly, call the row or the list, and read texts, glow and log lines. The icon tests
 * set up catalog, crates and managers as scene components and compare sprite pointers.
 */
#include "meta/mission_ui.h"

#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "core/catalog.h"
#include "core/economy.h"
#include "core/gacha.h"
#include "core/managers.h"
#include "tests/meta/mission_fixture.h"

namespace MetaTests {
namespace {

using Scripts::UI::MissionUI;
using Scripts::UI::MissionUIChild;

class MissionUITest : public MissionFixture {
 protected:
  void SetUp() override {
    MissionFixture::SetUp();
    // Tweens are global and outlive a test, so those left by an earlier one are dropped first;
    // otherwise the updates below would move them too.
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
  }
  MissionUI& Build() {
    Engine::SceneObject* page = Engine::SceneObject::Create("GeneratorsPanel");
    page->Rect.Stretch();
    page->AddComponent<Engine::Canvas>();
    list = Scripts::UI::BuildMissionUI(page);
    list->Initialize();
    list->Refresh();
    return *list;
  }
  MissionUI* list = nullptr;
};

TEST_F(MissionUITest, RowsFollowTheActiveMissionsAndTheRestAreHidden) {
  config->Missions = {Row("a", MissionType::CollectItem, 5), Row("b", MissionType::CollectItem, 5)};
  Load();
  MissionUI& ui = Build();
  // There are three rows for two missions: the spare one stays in Children, hidden and with an
  // empty Mission.
  ASSERT_EQ(ui.Children.size(), 3u);
  EXPECT_TRUE(ui.Children[0].Parent->ActiveSelf());
  EXPECT_TRUE(ui.Children[1].Parent->ActiveSelf());
  EXPECT_FALSE(ui.Children[2].Parent->ActiveSelf());
  EXPECT_FALSE(ui.Children[2].Mission);
}

TEST_F(MissionUITest, FractionIsClampedAndANonPositiveRequirementIsReached) {
  const struct {
    double Progress, Required;
    float Fraction;
  } cases[] = {{0, 10, 0}, {5, 10, 0.5f}, {1500, 1000, 1}, {-3, 10, 0}, {0, 0, 1}, {2, -1, 1}};
  // A plain division would make 0 of 0 NaN, and 2 of -1 would clamp to 0, so a requirement of zero
  // or less has to be decided apart from the clamping, as reached.
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(MissionUIChild::Fraction(c.Progress, c.Required), c.Fraction) << c.Progress << "/" << c.Required;
}

TEST_F(MissionUITest, AGoalNotReachedCannotBeCollected) {
  // A currency reward is collected by the button itself, which refuses; a
  // pack's button only previews the reward.
  auto row = Row("a", MissionType::CollectItem, 5);
  row.RewardType = Scripts::Configs::MissionRewardType::HARD;
  config->Missions = {row};
  Scripts::Missions& missions = Load();
  MissionUI& ui = Build();
  TestSupport::LogCapture log;
  // Progress is still 0 of 5. The refusal has to leave Completing unset and the completed list
  // empty, or the goal would count as collected.
  ui.Collect(0);
  EXPECT_TRUE(log.Contains("was collected before its goal was reached"));
  EXPECT_FALSE(missions.ActiveMissions[0]->Completing);
  EXPECT_TRUE(Scripts::Missions::CompletedMissions().empty());
}

TEST_F(MissionUITest, APacksButtonOnlyPreviewsItsReward) {
  auto row = Row("a", MissionType::CollectItem, 5);
  row.RewardType = Scripts::Configs::MissionRewardType::PACK;
  config->Missions = {row};
  Scripts::Missions& missions = Load();
  MissionUI& ui = Build();
  // The goal is reached, 5 of 5, so what stops the collection below is the reward's kind and not
  // missing progress.
  missions.ActiveMissions[0]->SaveData->MissionProgress = 5;
  TestSupport::LogCapture log;
  ui.Collect(0);
  // A tap on the row's background ends in the same preview as Collect, hence two log lines. This
  // scene has no confirm dialog, so the preview stops at the message.
  ui.Children[0].BG->OnClick.Invoke();
  EXPECT_EQ(log.Count("There is no confirm dialog"), 2u) << "both went to the preview";
  EXPECT_FALSE(missions.ActiveMissions[0]->Completing);
  EXPECT_TRUE(Scripts::Missions::CompletedMissions().empty());
  // The button has to stay usable, since a preview collects nothing and may be opened again.
  EXPECT_TRUE(ui.Children[0].CollectButton->Interactable);
}

TEST_F(MissionUITest, WithoutGoalsTheMessageNamesTheNextLevelOrTheLastOne) {
  Load();
  MissionUI& ui = Build();
  ui.UpdateMissions();
  EXPECT_TRUE(ui.NoMissionText->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(ui.NoMissionText->GetText(), "You've reached the max level!\nMore Levels Coming Soon");

  // A scene text that is not empty stays at the last level.
  ui.NoMissionText->SetText("Stay tuned");
  ui.UpdateMissions();
  EXPECT_EQ(ui.NoMissionText->GetText(), "Stay tuned");

  Scripts::Configs::WorldPrestigeConfigs next = config->WorldPrestige[0];
  next.Prestige = 1;
  config->WorldPrestige.push_back(next);
  // With prestige 1 configured the current level is no longer the last, so the text is replaced
  // although it is not empty.
  ui.UpdateMissions();
  EXPECT_EQ(ui.NoMissionText->GetText(), "No More Goals!\nLevel up for more.");
}

TEST_F(MissionUITest, ProgressChangingEveryFrameRestartsOneGlow) {
  config->Missions = {Row("a", MissionType::CollectItem, 1000)};
  Scripts::Missions& missions = Load();
  MissionUI& ui = Build();
  MissionUIChild& row = ui.Children[0];
  std::vector<Engine::Tween> glows;
  // Progress goes from 100 to 500 of 1000 with no tween update in between, so each change after
  // the first meets a glow that is still running.
  for (int i = 1; i <= 5; ++i) {
    missions.ActiveMissions[0]->SaveData->MissionProgress = i * 100;
    row.UpdateProgress(0.1f, true);
    glows.push_back(row.GlowTween);
  }
  // One glow runs: each change replays the same one, none stacks beside it.
  for (size_t i = 0; i + 1 < glows.size(); ++i) EXPECT_EQ(glows[i], glows.back()) << i;
  EXPECT_TRUE(glows.back().IsActive());
  // No tween update ran, so UpdateProgress itself moved the displayed value to 0.5. The text
  // shortens 1000 to 1.00 K but leaves 500 as it is.
  EXPECT_NEAR(row.CurrentProgressDisplay, 0.5f, 0.001f);
  EXPECT_EQ(row.ProgressText->GetText(), "500<size=70%>/1.00 K");
}

// The glow rises to half alpha and fades out; a change while it runs
// replays it from the alpha it has reached, with no jump.
TEST_F(MissionUITest, AGlowReplayedMidwayGoesOnFromItsAlphaAndFadesOut) {
  config->Missions = {Row("a", MissionType::CollectItem, 1000)};
  Scripts::Missions& missions = Load();
  MissionUI& ui = Build();
  MissionUIChild& row = ui.Children[0];
  Engine::Image* glow = row.Glow.Get();
  ASSERT_NE(glow, nullptr);
  // The glow starts from whatever alpha the image has, so the test fixes it at 0 before measuring
  // the rise.
  glow->SetAlpha(0);
  missions.ActiveMissions[0]->SaveData->MissionProgress = 100;
  row.UpdateProgress(0.1f, true);
  // This is 0.1 s into a rise of 0.15 s. An even rise would stand at about 0.33; the wide bounds
  // leave room for easing.
  Engine::Tweens::Update(0.1f, 0.1f);
  const float midway = glow->GetAlpha();
  EXPECT_GT(midway, 0.2f);
  EXPECT_LT(midway, 0.5f);
  missions.ActiveMissions[0]->SaveData->MissionProgress = 200;
  row.UpdateProgress(0.1f, true);
  // In 1 ms the alpha can hardly move, so a replay that began again at 0 would show here as a drop
  // from midway.
  Engine::Tweens::Update(0.001f, 0.001f);
  EXPECT_NEAR(glow->GetAlpha(), midway, 0.02f);
  // 0.001 + 0.149 completes the 0.15 s rise, timed anew from the replay. The 0.35 s after it cover
  // the whole fade.
  Engine::Tweens::Update(0.149f, 0.149f);
  EXPECT_NEAR(glow->GetAlpha(), 0.5f, 0.01f);
  Engine::Tweens::Update(0.35f, 0.35f);
  EXPECT_FLOAT_EQ(glow->GetAlpha(), 0);
  // Kept for the next change, and replayed from the start.
  EXPECT_TRUE(row.GlowTween.IsActive());
  missions.ActiveMissions[0]->SaveData->MissionProgress = 300;
  row.UpdateProgress(0.1f, true);
  Engine::Tweens::Update(0.15f, 0.15f);
  EXPECT_NEAR(glow->GetAlpha(), 0.5f, 0.01f);
}


// The reward icon of a goal row, by the Part's rules for vidlings and packs.
class MissionRewardIconTest : public MissionFixture {
 protected:
  // A pack is resolved in two steps: its catalog item names a crate in ItemImageUrl, and that key
  // finds the crate definition with the sprite, so RarePack leads to RareCrate and then to
  // rareCrate. A manager is found by its id in AllManagers. If one of these strings is changed
  // alone, the chain breaks.
  void SetUp() override {
    MissionFixture::SetUp();
    auto* services = Engine::SceneObject::Create("IconServices");
    catalog = services->AddComponent<Scripts::Catalog>();
    gacha = services->AddComponent<Scripts::Gacha>();
    managers = Engine::SceneObject::Create("World")->AddComponent<Scripts::Managers>();
    Scripts::Configs::ItemDefinition ava;
    ava.Id = "ava";
    ava.HeadIcon = head;
    managers->AllManagers.push_back(ava);
    auto crate = std::make_shared<Scripts::AssetDefinitions::CrateDefinition>();
    crate->CrateImage = rareCrate;
    gacha->CrateDefinitions["RareCrate"] = crate;
    Backend::CatalogItem pack;
    pack.ItemId = "RarePack";
    pack.ItemClass = "Bundle";
    pack.ItemImageUrl = "RareCrate";
    catalog->CatalogItems[pack.ItemId] = pack;
  }
  // A vidling reward whose drop data hard-codes `drops`.
  static Scripts::Configs::MissionConfig VidlingReward(const std::string& bundle) {
    Scripts::Configs::MissionConfig m;
    m.Id = "goal";
    m.RewardType = Scripts::Configs::MissionRewardType::MANAGER;
    m.RewardId = bundle;
    return m;
  }
  // An empty list of drops still stores an entry, which is a different case from a bundle id that
  // was not added; the test below covers both.
  void Bundle(const std::string& id, std::vector<std::string> drops) {
    Scripts::Configs::BundleCustomData data;
    for (auto& d : drops) {
      Scripts::Configs::BundleCustomData::HardcodedDrop drop;
      drop.Drop = d;
      data.HardcodedDrops.push_back(drop);
    }
    config->ConfigBundleData["main"][id] = data;
  }
  std::vector<Scripts::UI::MissionRewardSprite> kinds{
      {Scripts::Configs::MissionRewardType::PACK, std::make_shared<Engine::Sprite>()},
      {Scripts::Configs::MissionRewardType::MANAGER, std::make_shared<Engine::Sprite>()}};
  // The sprites are told apart by pointer alone, so every one has to be its own object.
  Engine::SpritePtr head = std::make_shared<Engine::Sprite>();
  Engine::SpritePtr rareCrate = std::make_shared<Engine::Sprite>();
  Scripts::Catalog* catalog = nullptr;
  Scripts::Gacha* gacha = nullptr;
  Scripts::Managers* managers = nullptr;
};

TEST_F(MissionRewardIconTest, AVidlingRewardShowsTheHeadOfItsOneHardCodedVidling) {
  Bundle("one", {"ava"});
  Bundle("none", {});
  Bundle("two", {"ava", "ben"});
  Bundle("stranger", {"zed"});
  // The error depends on the number of drops: none, two or no bundle at all. The bundle "stranger"
  // has exactly one, so nothing is logged, but no manager has the id "zed" and the icon is null.
  const struct {
    const char* Bundle;
    bool ShowsHead, Error;
  } cases[] = {{"one", true, false}, {"none", false, true}, {"two", false, true}, {"missing", false, true},
               {"stranger", false, false}};
  for (const auto& c : cases) {
    TestSupport::LogCapture log;
    const Engine::SpritePtr icon = Scripts::UI::MissionRewardIcon(VidlingReward(c.Bundle), kinds);
    // kinds does hold a sprite for MANAGER, yet a failed lookup gives null: the kind's sprite is
    // no fallback here, unlike for packs.
    EXPECT_EQ(icon, c.ShowsHead ? head : nullptr) << c.Bundle;
    EXPECT_EQ(log.Contains(std::string("Manager mission ") + c.Bundle +
                           " is not configured correctly. Requires exactly 1 hardcoded manager."),
              c.Error)
        << c.Bundle;
  }
}

TEST_F(MissionRewardIconTest, APackShowsItsCatalogCrateAndAnUnknownPackTheKindsSprite) {
  Scripts::Configs::MissionConfig m;
  m.RewardType = Scripts::Configs::MissionRewardType::PACK;
  m.RewardId = "RarePack";
  EXPECT_EQ(Scripts::UI::MissionRewardIcon(m, kinds), rareCrate);
  m.RewardId = "NoSuchPack";
  EXPECT_EQ(Scripts::UI::MissionRewardIcon(m, kinds), kinds[0].Icon);
}

TEST(MissionCollectSprays, EachKindQueuesThePartsSprays) {
  using Scripts::Configs::MissionRewardType;
  using Sprays = std::vector<std::pair<std::string, int32_t>>;
  // Currency names depend on the active world, so they are asked for at run time; a name written
  // out would tie the test to one world.
  const std::string tickets = Scripts::Economy::ActiveWorldSecondaryCurrency();
  EXPECT_EQ(Scripts::UI::MissionCollectSprays(MissionRewardType::PACK), (Sprays{{"SU", 15}, {tickets, 15}, {"Card", 5}}));
  EXPECT_EQ(Scripts::UI::MissionCollectSprays(MissionRewardType::HARD), (Sprays{{"HA", 15}}));
  EXPECT_EQ(Scripts::UI::MissionCollectSprays(MissionRewardType::SECONDARY), (Sprays{{tickets, 15}}));
  EXPECT_EQ(Scripts::UI::MissionCollectSprays(MissionRewardType::SOFT),
            (Sprays{{Scripts::Economy::ActiveWorldCurrency(), 15}}));
  EXPECT_TRUE(Scripts::UI::MissionCollectSprays(MissionRewardType::SUBS).empty());
  EXPECT_TRUE(Scripts::UI::MissionCollectSprays(MissionRewardType::MANAGER).empty());
}

}  // namespace
}  // namespace MetaTests
