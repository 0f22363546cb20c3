// The figures of a games-page room on their paths: who walks in, who starts
// on a loop, who waits (for the game, the vidling, the automation), and that
// a hidden page holds every walk.
#include <gtest/gtest.h>

#include "engine/skeleton/skeleton_library.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "presentation/generator_managers.h"
#include "screens/games/generators_panel.h"
#include "screens/games/room_builder.h"
#include "tests/screens/screens_world_fixture.h"
#include "tests/presentation/presentation_fixture.h"

namespace {

using Scripts::GeneratorManagers;
using Scripts::UI::GeneratorDisplay;
using Scripts::UI::GeneratorsPanel;
namespace RoomBuilder = Scripts::UI::RoomBuilder;

// Opens one room through Open and then drives it through Update. Walker index 0 is the automating
// editor and index 1 the first vidling. The tests set ownership, level, play time and the hidden
// flag, then read the name of the path each figure was last put on and where its feet stand.
class GeneratorWalkersTest : public ProductionTest::ScreensWorld {
 protected:
  void SetUp() override {
    ScreensWorld::SetUp();
    Engine::Skeletal::SkeletonLibrary::Register("vidling", PresentationTest::Vidling());
    // Reads the flag at each call, so a test can hide or show the page midway. It captures the
    // fixture, so TearDown has to empty the call table before the fixture goes away.
    Scripts::RoomManager::Calls().GamesScreenHidden = [this] { return hidden; };
    // Must come before Open, which looks up the GeneratorManagers component on the room as soon as
    // the panel is initialized.
    Scripts::InstallGeneratorWalkers();
  }
  void TearDown() override {
    GeneratorsPanel::Calls() = {};
    Scripts::RoomManager::Calls() = {};
    Engine::Skeletal::SkeletonLibrary::Clear();
    ScreensWorld::TearDown();
  }
  // One room of game "gen_a" with the editor "editor" and the game's vidling "vid_one".
  void Open(uint32_t level, bool editorOwned, bool vidlingOwned, double playSeconds) {
    Load({{"gen_a"}});
    Slot().PrestigeSlotDefinition.AutomatingManager = "editor";
    Slot().SaveData->Level = level;
    for (const char* id : {"editor", "vid_one"}) {
      Scripts::Configs::ItemDefinition d;
      d.Id = id;
      d.Type = Scripts::ItemType::Manager;
      // The editor belongs to another game and reaches this room only as the slot's
      // AutomatingManager, while the vidling belongs to the room's own game. The Own calls must
      // repeat these same ids.
      d.AffectId = std::string(id) == "editor" ? "other_game" : "gen_a";
      d.SkinName = "vid_a";
      managers->AllManagers.push_back(d);
    }
    if (editorOwned) Own(Scripts::ItemType::Manager, "editor", "other_game", 1);
    if (vidlingOwned) Own(Scripts::ItemType::Manager, "vid_one", "gen_a", 1);
    // Set before the panel exists, because play time decides the start: the tests use 0 for
    // walking in and 60 for starting on the loop.
    Scripts::SaveGame::GlobalData->GameTime = playSeconds;
    Engine::SceneObject* canvas = Engine::SceneObject::Create("UI", root);
    canvas->Rect.Stretch();
    canvas->AddComponent<Engine::Canvas>();
    Engine::SceneObject* page = Engine::SceneObject::Create("GeneratorsPanel", canvas);
    page->Rect.Stretch();
    panel = page->AddComponent<GeneratorsPanel>();
    panel->Initialize();
    walkers = Room().Parent->GetComponent<GeneratorManagers>();
  }
  GeneratorDisplay& Room() { return *panel->Displays.at(0); }
  Scripts::GeneratorSlot& Slot() { return generators->ActiveGenerators.at(0); }
  // The panel is updated by hand once after every engine frame, so walks and display advance in
  // step.
  void Update(int frames) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      panel->UpdateDisplay(FrameTime);
    }
  }
  float EditorX() { return Room().AutoManager->ManagerFeet->Rect.AnchoredPosition.x; }

  bool hidden = false;
  GeneratorsPanel* panel = nullptr;
  GeneratorManagers* walkers = nullptr;
};

TEST_F(GeneratorWalkersTest, FiguresAreVidlingSkeletonsInTheirSkins) {
  Open(1, true, true, 0);
  ASSERT_NE(walkers, nullptr);
  for (Scripts::UI::ManagerDisplay* figure : {Room().AutoManager, Room().Manager1}) {
    ASSERT_NE(figure, nullptr);
    ASSERT_TRUE(figure->ManagerGraphic && figure->ManagerGraphic->IsValid());
    EXPECT_EQ(figure->ManagerGraphic->InitialSkinName, "vid_a");
  }
  // Only one vidling is defined for this game, so the second place stays empty.
  EXPECT_EQ(Room().Manager2, nullptr);
}

TEST_F(GeneratorWalkersTest, InTheFirstSecondsOwnedFiguresWalkInThenLoop) {
  Open(1, false, true, 0);
  Update(1);
  EXPECT_EQ(walkers->LastPath(1), "man1_enter");
  const Engine::SceneObject* feet = Room().Manager1->ManagerFeet.Get();
  // The tolerance of 20 leaves room for the step taken in the frame that has already run.
  EXPECT_NEAR(feet->Rect.AnchoredPosition.x, RoomBuilder::DoorX, 20);
  // Long enough for the entry path to end and hand over to the loop.
  Update(80);
  EXPECT_EQ(walkers->LastPath(1), "man1_loop");
  // The editor is not owned: it waits.
  EXPECT_EQ(walkers->LastPath(0), "");
}

TEST_F(GeneratorWalkersTest, AfterTheFirstSecondsOwnedFiguresStartOnTheirLoops) {
  Open(1, true, true, 60);
  Update(1);
  EXPECT_EQ(walkers->LastPath(0), "auto_man_loop");
  EXPECT_EQ(walkers->LastPath(1), "man1_loop");
  // The loop starts at the editor's place, not at the door.
  EXPECT_NEAR(EditorX(), RoomBuilder::EditorPlace.x, 1);
}

TEST_F(GeneratorWalkersTest, TheEditorWalksInWhenTheRoomIsAutomated) {
  Open(1, false, false, 60);
  Update(5);
  EXPECT_EQ(walkers->LastPath(0), "");
  // Ownership and automation change while the room is already open, so the panel has to notice
  // them during its updates.
  Own(Scripts::ItemType::Manager, "editor", "other_game", 1);
  Slot().SaveData->Automated = true;
  Update(2);
  EXPECT_EQ(walkers->LastPath(0), "auto_man_enter");
  EXPECT_EQ(panel->WalkIns, 1);
  const float start = EditorX();
  Update(10);
  EXPECT_GT(EditorX(), start);
  EXPECT_TRUE(Room().AutoManager->ManagerFeet->ActiveInHierarchy());
  Update(80);
  EXPECT_EQ(walkers->LastPath(0), "auto_man_loop");
  // Still 1: passing from the entry path to the loop is not another walk-in.
  EXPECT_EQ(panel->WalkIns, 1);
}

TEST_F(GeneratorWalkersTest, NothingWalksUntilTheGameIsBoughtNorWhileThePageIsHidden) {
  Open(0, true, true, 0);
  Update(10);
  EXPECT_EQ(walkers->LastPath(0), "");
  EXPECT_EQ(walkers->LastPath(1), "");
  // Hidden before the level is raised, so the purchase itself happens on a hidden page.
  hidden = true;
  Slot().SaveData->Level = 1;
  Update(10);
  const float held = Room().Manager1->ManagerFeet->Rect.AnchoredPosition.x;
  Update(10);
  // Exact equality is meant: a held figure must not move at all in ten frames. The last check then
  // shows that the walk was only held, as it moves once the page is back.
  EXPECT_EQ(Room().Manager1->ManagerFeet->Rect.AnchoredPosition.x, held);
  hidden = false;
  Update(10);
  EXPECT_NE(Room().Manager1->ManagerFeet->Rect.AnchoredPosition.x, held);
}

}  // namespace
