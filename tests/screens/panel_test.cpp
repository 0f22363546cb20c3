/*
 * Checks how Panel registers pages, picks the first one and slides between them. Each test adds
 * pages under a shared root, calls Panel::InitializeAll to register them, then switches with
 * ShowPanel and runs frames so the slide can move and end. The page list and the active page are
 * static, so the fixture clears them on both sides of a test. Outcomes are read from three places:
 * the OnShow and OnHide counters, the page's group, and its anchors, where x is 0 on screen, 1 to
 * the right and -1 to the left.
 */
#include "screens/pages/panel.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "tests/support/test_support.h"

namespace ScreensTests {
namespace {

using Scripts::UI::Panel;

// Counts the callbacks, so a test can tell a switch that ran once from one that was skipped or
// repeated.
class CountingPanel : public Panel {
  VH_COMPONENT(CountingPanel, Panel)

 public:
  int Shows = 0, Hides = 0;
  void OnShow() override { ++Shows; }
  void OnHide() override { ++Hides; }
};
// The pages need separate classes because Panel keeps one page per class and looks pages up by
// type.
class PageA : public CountingPanel {
  VH_COMPONENT(PageA, CountingPanel)
};
class PageB : public CountingPanel {
  VH_COMPONENT(PageB, CountingPanel)
};
class PageC : public CountingPanel {
  VH_COMPONENT(PageC, CountingPanel)
};
// Never added to a scene, so asking for it exercises the missing page path.
class NeverBuilt : public Panel {
  VH_COMPONENT(NeverBuilt, Panel)
};

class PanelTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Leftover tweens would move pages or run end callbacks in the next test, so they go before
    // the system is installed.
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    Panel::ClearStatics();
    root = Engine::SceneObject::Create("Pages");
    root->Rect.Stretch();
    root->AddComponent<Engine::Canvas>();
  }
  void TearDown() override {
    Panel::ClearStatics();
    EngineTest::TearDown();
  }
  template <class T>
  T* Add(const char* name, int order) {
    Engine::SceneObject* o = Engine::SceneObject::Create(name, root);
    o->Rect.Stretch();
    T* page = o->AddComponent<T>();
    // Order is set after AddComponent, so it has to be in place before InitializeAll sorts the
    // pages.
    page->Order = order;
    return page;
  }
  // A page counts as visible when it is both fully opaque and open to input; a half-faded or
  // blocked page does not.
  static bool Visible(const Panel* p) { return p->Group && p->Group->Alpha == 1 && p->Group->Interactable; }
  Engine::SceneObject* root = nullptr;
};

TEST_F(PanelTest, OnlyTheOrderZeroPageIsShownAfterInitialize) {
  PageC* c = Add<PageC>("C", 2);
  PageA* a = Add<PageA>("A", 0);
  PageB* b = Add<PageB>("B", 1);
  Panel::InitializeAll();
  ASSERT_EQ(Panel::AllPanels.size(), 3u);
  // The list runs from highest Order to lowest: added as 2, 0, 1, the pages end up as C, B, A.
  EXPECT_EQ(Panel::AllPanels[0].Get(), c);
  EXPECT_EQ(Panel::AllPanels[2].Get(), a);
  EXPECT_EQ(Panel::ActivePanel.Get(), a);
  EXPECT_TRUE(a->IsOpen);
  EXPECT_TRUE(Visible(a));
  EXPECT_FALSE(Visible(b));
  EXPECT_FALSE(Visible(c));
  EXPECT_EQ(Panel::GetPanel<PageB>(), b);
}

TEST_F(PanelTest, DirectionFollowsOrderAndTheSlideEndsOnTheNewPage) {
  PageC* c = Add<PageC>("C", 2);
  PageA* a = Add<PageA>("A", 0);
  PageB* b = Add<PageB>("B", 1);
  Panel::InitializeAll();

  Panel::ShowPanel(b);  // higher Order: from the right
  EXPECT_EQ(b->GetSceneObject()->Rect.AnchorMin.x, 1);
  EXPECT_EQ(b->Shows, 1);
  EXPECT_TRUE(b->IsOpen);
  EXPECT_FALSE(a->IsOpen);
  // IsOpen changes when the switch starts, but ActivePanel and OnHide wait for the slide's end, so
  // the two disagree while it runs.
  EXPECT_EQ(Panel::ActivePanel.Get(), a);  // until the slide ends
  Frames(4);
  EXPECT_EQ(Panel::ActivePanel.Get(), b);
  EXPECT_EQ(a->Hides, 1);
  EXPECT_FALSE(Visible(a));
  EXPECT_EQ(b->GetSceneObject()->Rect.AnchorMin.x, 0);
  EXPECT_EQ(a->GetSceneObject()->Rect.AnchorMin.x, -1);  // left out to the left

  Panel::ShowPanel(c);
  Frames(4);
  Panel::ShowPanel(a);  // from the highest page everything comes from the left
  // A has Order 0 and C has 2, so A starts one full width to the left and moves right.
  EXPECT_EQ(a->GetSceneObject()->Rect.AnchorMin.x, -1);
  Frames(4);
  EXPECT_EQ(Panel::ActivePanel.Get(), a);
}

TEST_F(PanelTest, ShowingTheShownPageDoesNothing) {
  PageA* a = Add<PageA>("A", 0);
  PageB* b = Add<PageB>("B", 1);
  Panel::InitializeAll();
  Panel::ShowPanel(a);
  EXPECT_EQ(a->Shows, 0);
  Panel::ShowPanel(b);
  Panel::ShowPanel(b);  // already sliding in
  EXPECT_EQ(b->Shows, 1);
  // A tween is still running, so the repeated call neither finished the slide nor counted as a
  // second show.
  EXPECT_FALSE(Engine::Tweens::ActiveCount() == 0);
}

TEST_F(PanelTest, ASwitchDuringASlideFinishesTheFirstSlideAtOnce) {
  PageA* a = Add<PageA>("A", 0);
  PageB* b = Add<PageB>("B", 1);
  PageC* c = Add<PageC>("C", 2);
  Panel::InitializeAll();
  Panel::ShowPanel(b);
  // One short frame leaves the first slide unfinished, so the next ShowPanel has to interrupt it.
  FrameTime = 0.05f;
  Frames(1);
  Panel::ShowPanel(c);
  // The first slide's end ran: B is the page left, A is done.
  EXPECT_EQ(a->Hides, 1);
  EXPECT_FALSE(Visible(a));
  EXPECT_EQ(Panel::ActivePanel.Get(), b);
  Frames(10);
  EXPECT_EQ(Panel::ActivePanel.Get(), c);
  EXPECT_EQ(b->Hides, 1);
  EXPECT_TRUE(Visible(c));
  EXPECT_EQ(c->GetSceneObject()->Rect.AnchorMax.x, 1);
}

TEST_F(PanelTest, WithoutAnOrderZeroPageOnePageIsStillShown) {
  TestSupport::LogCapture log;
  PageB* b = Add<PageB>("B", 1);
  PageC* c = Add<PageC>("C", 2);
  Panel::InitializeAll();
  // Neither page has Order 0; B with Order 1 is chosen over C with Order 2, and the missing start
  // page is logged as one error.
  EXPECT_EQ(Panel::ActivePanel.Get(), b);
  EXPECT_TRUE(Visible(b));
  EXPECT_FALSE(Visible(c));
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(PanelTest, ASecondPageOfOneClassIsLoggedAndIgnored) {
  TestSupport::LogCapture log;
  PageA* a = Add<PageA>("A", 0);
  PageA* twin = Add<PageA>("Twin", 1);
  Panel::InitializeAll();
  EXPECT_TRUE(log.Contains("A second page of class PageA"));
  EXPECT_EQ(Panel::AllPanels.size(), 1u);
  // The page registered first keeps the class; the twin is left out of the list and stays hidden.
  EXPECT_EQ(Panel::GetPanel<PageA>(), a);
  EXPECT_FALSE(Visible(twin));
}

TEST_F(PanelTest, EqualOrdersKeepRegistrationOrder) {
  PageA* a = Add<PageA>("A", 1);
  PageB* b = Add<PageB>("B", 1);
  PageC* c = Add<PageC>("C", 1);
  Panel::InitializeAll();
  ASSERT_EQ(Panel::AllPanels.size(), 3u);
  // Ties must survive the descending sort: sorting upwards and then reversing would give C, B, A
  // here.
  EXPECT_EQ(Panel::AllPanels[0].Get(), a);
  EXPECT_EQ(Panel::AllPanels[1].Get(), b);
  EXPECT_EQ(Panel::AllPanels[2].Get(), c);
}

TEST_F(PanelTest, ClearStaticsKillsTheSlideWithoutItsEnd) {
  PageA* a = Add<PageA>("A", 0);
  PageB* b = Add<PageB>("B", 1);
  Panel::InitializeAll();
  Panel::ShowPanel(b);
  Panel::ClearStatics();
  Frames(5);
  // The slide's end would have raised this to 1, so zero after five frames shows that the tween
  // was dropped, not completed.
  EXPECT_EQ(a->Hides, 0);
  EXPECT_FALSE(Panel::ActivePanel);
  EXPECT_TRUE(Panel::AllPanels.empty());
  TestSupport::LogCapture log;
  EXPECT_EQ(Panel::GetPanel<PageA>(), nullptr);
  EXPECT_FALSE(log.Errors().empty());
}

TEST_F(PanelTest, ATabToAPageThatDoesNotExistLogsOnceAndChangesNothing) {
  PageA* a = Add<PageA>("A", 0);
  Add<PageB>("B", 1);
  Panel::InitializeAll();
  TestSupport::LogCapture log;
  Panel::ShowPanel<NeverBuilt>();
  Panel::ShowPanel<NeverBuilt>();
  Panel::ShowPanelByName("StorePanel");
  Panel::ShowPanelByName("StorePanel");
  Frames(4);
  // Four calls give two errors, one for each missing page, because a repeated request for the same
  // page is not logged again.
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_EQ(Panel::ActivePanel.Get(), a);
  EXPECT_TRUE(a->IsOpen);
  EXPECT_TRUE(Visible(a));
  EXPECT_EQ(a->Hides, 0);
}

TEST_F(PanelTest, PagesOfAWorldThatWentWithoutClearingAreReplaced) {
  Add<PageA>("A", 0);
  Panel::InitializeAll();
  // The root goes without ClearStatics, so the static list still refers to the destroyed page when
  // the second InitializeAll runs. The new page has the same class and must not be turned away as
  // a duplicate.
  Engine::Scene::DestroyImmediate(root);
  root = Engine::SceneObject::Create("Pages");
  root->Rect.Stretch();
  root->AddComponent<Engine::Canvas>();
  PageA* fresh = Add<PageA>("A", 0);
  Panel::InitializeAll();
  EXPECT_EQ(Panel::FindPanel<PageA>(), fresh);
  EXPECT_EQ(Panel::ActivePanel.Get(), fresh);
}

}  // namespace
}  // namespace ScreensTests
