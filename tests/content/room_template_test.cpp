// The games page's room template in the main generator package: it is what
// the room builder makes, and every widget of a room binds on it.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/content/content_package.h"
#include "engine/core/scene.h"
#include "engine/ui/register_ui_components.h"
#include "presentation/room_paths.h"
#include "screens/games/room_builder.h"
#include "screens/games/room_widgets.h"
#include "screens/overlays/overlay_art.h"
#include "screens/screen_components.h"
#include "tests/content/content_test_support.h"
#include "tests/support/test_support.h"
#include "toolkit/ui/register_toolkit_ui_components.h"
#include "tools/room_template/room_template_writer.h"

namespace {

namespace RoomWidgets = Scripts::UI::RoomWidgets;

// Points into the source tree, not the build output, so the test reads the template as it is
// committed.
std::filesystem::path CommittedTemplate() {
  return std::filesystem::path(VIDHOUSE_TEST_SOURCE_DIR) / "content/packages/main-generators/templates/Generator.json";
}

// Registers the component types a room uses and tracks the packages a test loads. Both steps
// matter to the templates: they name components by type and sprites by name, and neither can be
// resolved without them.
class RoomTemplateTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::RegisterUiComponents();
    Scripts::Orrindale::RegisterToolkitUiComponents();
    Scripts::UI::RegisterScreenComponents();
    Scripts::RegisterRoomComponents();
  }
  void TearDown() override {
    // Objects go first, then the packages whose art they show, then the base fixture.
    Engine::Scene::Clear();
    Engine::Content::LoadedPackages::UnloadAll();
    EngineTest::TearDown();
  }
  // Loads a built package and makes it known to LoadedPackages, where it stays until TearDown. A
  // failed load is recorded with EXPECT, which does not stop the test, and gives null; callers
  // therefore wrap the call or its result in ASSERT_TRUE.
  Engine::Content::ContentPackagePtr Load(const std::string& name) {
    std::string error;
    auto package = Engine::Content::ContentPackage::FromFile(ContentTests::BuiltPackagesFolder() / name, error);
    EXPECT_TRUE(package) << name << ": " << error << " (has the content build run?)";
    if (!package) return nullptr;
    EXPECT_TRUE(package->RegisterSpritesAndFonts());
    Engine::Content::LoadedPackages::Add(package);
    return package;
  }
};

TEST_F(RoomTemplateTest, TheCommittedTemplateIsWhatTheWriterMakes) {
  ASSERT_TRUE(Load("common"));
  std::ifstream in(CommittedTemplate());
  ASSERT_TRUE(in) << CommittedTemplate();
  std::stringstream text;
  text << in.rdbuf();
  // The ordered type keeps the keys in file order. With exceptions turned off, a syntax error
  // gives a discarded value, which the is_object check below turns into a failure.
  const nlohmann::ordered_json committed = nlohmann::ordered_json::parse(text.str(), nullptr, false);
  ASSERT_TRUE(committed.is_object());

  RoomTemplate::Written written = RoomTemplate::Write(&committed);
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list here.
  EXPECT_TRUE(written.Errors.empty()) << written.Errors.front();
  // Whole texts are compared, so key order, spacing and line ends count too. Comparing inside
  // EXPECT_TRUE keeps a failure from printing both files.
  EXPECT_TRUE(RoomTemplate::FileText(written.Json) == text.str())
      << "The room template differs from what the room builder makes: run "
         "build/ci/tools/room_template/vidhouse-room-template and commit the template";
}

TEST_F(RoomTemplateTest, TheWriterRefusesARoomTheGameCouldNotReadBack) {
  ASSERT_TRUE(Load("common"));
  // The room belongs to this test, so one sprite can be swapped without touching the committed
  // template or any other room.
  std::unique_ptr<Engine::SceneObject> room = Scripts::UI::RoomBuilder::BuildRoomTemplate();
  // Art drawn in code has a name no package knows.
  room->Find("Walls")->GetComponent<Engine::Image>()->SetSprite(Scripts::UI::OverlayArt::Circle());
  TestSupport::LogCapture log;
  RoomTemplate::Written written = RoomTemplate::WriteRoom(*room, nullptr);
  ASSERT_FALSE(written.Errors.empty());
  bool named = false;
  // All errors are searched, since the one about the swapped sprite need not come first.
  for (const std::string& e : written.Errors) named = named || e.find("Overlay_Circle") != std::string::npos;
  EXPECT_TRUE(named) << written.Errors.front();
}

TEST_F(RoomTemplateTest, EveryWidgetOfARoomBindsOnTheSamplePackagesTemplate) {
  ASSERT_TRUE(Load("common"));
  auto generators = Load("main-generators");
  ASSERT_TRUE(generators);
  // Capturing starts after both packages are loaded, so the check at the end covers loading the
  // template, copying it and binding on it.
  TestSupport::LogCapture log;
  std::shared_ptr<const Engine::SceneObject> roomTemplate = generators->LoadTemplate("Generator");
  // A null template might come without a logged error, so the list is checked before front() is
  // used.
  ASSERT_TRUE(roomTemplate) << (log.Errors().empty() ? std::string() : log.Errors().front());

  // The loaded template is shared and const; binding works on a scene copy under a parent of its
  // own.
  Engine::SceneObject* room = Engine::Scene::Instantiate(*roomTemplate, Engine::SceneObject::Create("Content"));
  Scripts::UI::GeneratorDisplay gd;
  // BindRoom fills gd from the copy and returns a list that is empty when everything was bound.
  // Comparing with an empty list makes a failure print the entries.
  EXPECT_EQ(RoomWidgets::BindRoom(gd, room), std::vector<std::string>{});
  // The walkers' authored paths came along with the places.
  ASSERT_TRUE(gd.Figures);
  EXPECT_EQ(gd.AutomatingManagerRT->Parent(), gd.Figures.Get());
  ASSERT_NE(gd.Figures->FindChild("Paths"), nullptr);
  EXPECT_EQ(gd.Figures->FindChild("Paths")->ChildCount(), 8);
  // References inside the template point into the copy.
  ASSERT_TRUE(gd.VideoMadeTosser);
  ASSERT_TRUE(gd.VideoMadeTosser->Parent);
  // The template's own objects are not below room, so a handle that still pointed at the template
  // would fail here.
  EXPECT_TRUE(gd.VideoMadeTosser->Parent->IsChildOf(room));
  EXPECT_EQ(gd.UpgradeButton->TargetGraphic.Get(), gd.UpgradeButton->GetSceneObject()->GetComponent<Engine::Graphic>());
  // Sprites are the skin's, by name.
  ASSERT_TRUE(gd.UpgradeButton->GetSceneObject()->GetComponent<Engine::Image>()->SourceSprite);
  EXPECT_EQ(gd.UpgradeButton->GetSceneObject()->GetComponent<Engine::Image>()->SourceSprite->Name, "GreenButton");

  // One computer model per card rank, each with every widget; and the milestone card.
  Engine::SceneObject* models = room->FindChild(RoomWidgets::ModelsHolder);
  ASSERT_NE(models, nullptr);
  // The holder is inactive, so the models under it are not shown as part of the room.
  EXPECT_FALSE(models->ActiveSelf());
  for (int rank = 0; rank < 4; ++rank) {
    Engine::SceneObject* model = models->FindChild("Computer" + std::to_string(rank));
    ASSERT_NE(model, nullptr) << rank;
    Scripts::UI::Computer computer;
    EXPECT_EQ(RoomWidgets::BindComputer(computer, model), std::vector<std::string>{}) << rank;
    int stars = 0;
    // Each comparison adds 0 or 1, and only direct children of Screen count: Computer2 must have
    // exactly two named RankStar, Computer0 none.
    for (const auto& child : model->Find("Screen")->Children()) stars += child->Name() == "RankStar";
    EXPECT_EQ(stars, rank) << "each model shows its rank";
    EXPECT_EQ(computer.GenerationProgressFill->SourceSprite->Name, "WhiteCircle");
  }
  // Ranks run from 0 to 3, so a fifth model would be one that the loop above never checked.
  EXPECT_EQ(models->FindChild("Computer4"), nullptr);
  Scripts::UI::MilestoneCard card;
  EXPECT_EQ(RoomWidgets::BindMilestoneCard(card, models->FindChild(RoomWidgets::MilestoneCardModel)),
            std::vector<std::string>{});
  // The vidling figure, tappable on its skeleton.
  Engine::SceneObject* figure = models->FindChild(RoomWidgets::FigureModel);
  ASSERT_NE(figure, nullptr);
  auto* skeleton = figure->GetComponent<Engine::SkeletonGraphic>();
  ASSERT_NE(skeleton, nullptr);
  EXPECT_EQ(skeleton->SkeletonDataName, "vidling");
  ASSERT_NE(figure->GetComponent<Scripts::Orrindale::OrrButton>(), nullptr);
  EXPECT_EQ(figure->GetComponent<Scripts::Orrindale::OrrButton>()->TargetGraphic.Get(), skeleton);
  // A picture per computer model, each its own.
  std::vector<Engine::SpritePtr> pictures = RoomWidgets::ComputerPictures(*models);
  ASSERT_EQ(pictures.size(), 4u);
  for (size_t rank = 0; rank < pictures.size(); ++rank) {
    ASSERT_TRUE(pictures[rank]) << rank;
    EXPECT_EQ(pictures[rank]->Name, "Computer" + std::to_string(rank));
  }
  for (const char* icon : {"RecordingIcon", "EditingIcon", "ExportingIcon"})
    EXPECT_TRUE(RoomWidgets::StatusIcon(*models, icon)) << icon;
  // Checked last, so an error logged by any step since the capture began fails the test, even
  // where the widgets themselves looked right.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
