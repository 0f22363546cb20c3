// The vidlings page and its cards: order, title, locked looks, progress and
// sheens, the pooled cards, rank-up refreshes and the progress animation; the
// missing-cards window's filling and its refusals.
#include <gtest/gtest.h>

#include "core/managers.h"
#include "core/neighbour_services.h"
#include "core/prestige.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "presentation/effects/count_up_helper.h"
#include "screens/cards/manager_card.h"
#include "screens/overlays/system_overlays.h"
#include "screens/ui/widget_factory.h"
#include "screens/vidlings/manager_details_ui.h"
#include "screens/vidlings/manager_panel.h"
#include "screens/vidlings/not_enough_cards_window.h"
#include "screens/window_manager.h"
#include "tests/core/items_fixture.h"
#include "toolkit/object_pool.h"
#include "toolkit/ui/ui_services.h"

namespace ScreensTests {
namespace {

using Scripts::ItemInstance;
using Scripts::ItemType;
using Scripts::Rarity;
using Scripts::UI::ManagerCard;
using Scripts::UI::ManagerCardFlags;
using Scripts::UI::ManagerPanel;
using Scripts::UI::NotEnoughCardsWindow;

// Counts the sheens that run.
struct SheenRecorder : Scripts::Orrindale::ISheenService {
  // Starts minus stops: a card that starts a second sheen without ending its first would leave 2
  // here instead of 1.
  int Running = 0;
  uint64_t Next = 1;
  bool Exists() override { return true; }
  SheenId AddSheen(Engine::Image*, const Config*) override {
    ++Running;
    return Next++;
  }
  void RemoveSheen(SheenId) override { --Running; }
};

// Changes one answer, that the player is in an event, and keeps the MetaServices defaults for the
// rest.
struct InEventWorld : Scripts::MetaServices {
  bool EventsInEvent() const override { return true; }
};

// Builds a world with four vidlings, a window layer and the vidlings page. The page is left
// uninitialised so that a test can fill the inventory or change the prestige before its first
// filling.
class VidlingsListTest : public CoreTests::ItemsFixture {
 protected:
  void SetUp() override {
    ItemsFixture::SetUp();
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    sheens = std::make_shared<SheenRecorder>();
    Scripts::Orrindale::ISheenService::Install(sheens);
    auto* services = Engine::SceneObject::Create("ListServices");
    pool = services->AddComponent<Scripts::Orrindale::ObjectPool>();
    services->AddComponent<Scripts::CountUpHelper>();
    prestige = services->AddComponent<Scripts::Prestige>();

    // Four vidlings of the main world, out of unlock order in the table.
    config->Managers.at("vid_a").UnlockPrestige = 0;
    Define("vid_c", Rarity::Epic, 3);
    Define("vid_b", Rarity::Rare, 1);
    Define("vid_l", Rarity::Legendary, 2);
    // Only Rare, Epic and Legendary get their costs here; vid_a is Common and uses the costs that
    // come with ItemsFixture.
    for (Rarity r : {Rarity::Rare, Rarity::Epic, Rarity::Legendary})
      config->Costs[{"main", ItemType::Manager, r}] = {{0, 10}, {2, 50}, {5, 200}};

    Engine::SceneObject* world = worlds->ActiveWorld->GetSceneObject();
    managers = world->AddComponent<Scripts::Managers>();
    // Build takes the vidlings from the config, so it has to follow the Define calls; a test that
    // changes the set of vidlings builds again.
    managers->Build(*config, "main", "main");
    Engine::SceneObject* ui = Scripts::UI::WidgetFactory::Stretched(world, "UI");
    ui->AddComponent<Engine::Canvas>();
    windows = Scripts::UI::BuildWindowLayer(ui);
    Engine::SceneObject* details = Scripts::UI::WidgetFactory::Stretched(windows->GetSceneObject(), "Details");
    details->AddComponent<Engine::CanvasGroup>();
    detailsWindow = details->AddComponent<Scripts::UI::ManagerDetailsUI>();
    missing = NotEnoughCardsWindow::Build(windows->GetSceneObject());
    // Registration picks up the windows that exist at this moment, so the details and
    // missing-cards windows are added to the layer first.
    windows->Initialize();

    Engine::SceneObject* page = Scripts::UI::WidgetFactory::Stretched(ui, "ManagerPanel");
    page->AddComponent<Engine::CanvasGroup>();
    panel = page->AddComponent<ManagerPanel>();
    ManagerPanel::BuildPage(*panel);
  }
  void TearDown() override {
    // The sheen service and the neighbour services are global, so they are put back here or the
    // next test would still meet this one's recorder or event world.
    Scripts::Orrindale::ISheenService::Install(nullptr);
    Scripts::Neighbours::ResetAll();
    ItemsFixture::TearDown();
  }
  void Define(const std::string& id, Rarity rarity, int unlock) {
    AddItem(config->Managers, id, ItemType::Manager, "main", rarity);
    config->Managers.at(id).UnlockPrestige = unlock;
    config->Managers.at(id).DisplayName = id;
  }
  // cards counts the vidling's own card too, so 6 cards are 5 spare ones. The reference points
  // into the inventory list and a later Own() may invalidate it; tests that hold on to it own a
  // single vidling.
  ItemInstance& Own(const std::string& id, int rank, int cards) {
    ItemInstance item;
    item.ItemId = id;
    item.Definition = config->Managers.at(id);
    item.Rank = rank;
    item.ItemCount = cards;
    inventory->PlayerManagerInventory.push_back(item);
    return inventory->PlayerManagerInventory.back();
  }
  // The cards and the title below the page's content, in order ("|" for the locked title).
  std::string Order() const {
    std::string out;
    for (const auto& child : panel->Content->Children()) {
      // Hidden children are skipped, so a "|" in the result also proves that the locked title is
      // visible.
      if (!child->ActiveSelf()) continue;
      if (!out.empty()) out += ' ';
      out += child.get() == panel->LockedTitle.Get() ? "|" : child->Name();
    }
    return out;
  }
  // Finds the card by its definition, which locked cards carry as well; null when the page has no
  // card for the id.
  ManagerCard* CardOf(const std::string& id) const {
    for (const auto& card : panel->ManagerUIs)
      if (card && card->Definition.Id == id) return card.Get();
    return nullptr;
  }
  // ActiveSelf reads the object's own switch, so a widget below a hidden parent still counts as
  // shown; null counts as hidden.
  static bool Shown(const Engine::SceneObject* o) { return o && o->ActiveSelf(); }
  template <class W>
  static bool Shown(const Engine::Handle<W>& w) {
    // A handle to a scene object is asked directly, while a handle to a component has to go
    // through the object it sits on.
    if constexpr (std::is_same_v<W, Engine::SceneObject>) return w && w->ActiveSelf();
    else return w && w->GetSceneObject()->ActiveSelf();
  }

  std::shared_ptr<SheenRecorder> sheens;
  Scripts::Orrindale::ObjectPool* pool = nullptr;
  Scripts::Prestige* prestige = nullptr;
  Scripts::Managers* managers = nullptr;
  Scripts::UI::WindowManager* windows = nullptr;
  Scripts::UI::ManagerDetailsUI* detailsWindow = nullptr;
  NotEnoughCardsWindow* missing = nullptr;
  ManagerPanel* panel = nullptr;
};

TEST_F(VidlingsListTest, OwnedCardsComeFirstInUnlockOrderThenTheLockedTitleThenTheRest) {
  // The shared list holds another world's vidling and is out of order.
  Own("vid_c", 0, 1);
  Own("vid_fest", 0, 1).Definition = config->Managers.at("vid_fest");
  Own("vid_a", 0, 1);
  panel->Initialize();
  // The unlock prestiges are vid_a 0, vid_b 1, vid_l 2 and vid_c 3. The owned pair sorts to vid_a,
  // vid_c and the locked pair to vid_b, vid_l; vid_fest belongs to another world and gets no card.
  EXPECT_EQ(Order(), "vid_a vid_c | vid_b vid_l");
  EXPECT_EQ(panel->TitleText->GetText(), "Vidlings: 2/4") << "only this world's vidlings count";
  // The shared inventory list is read, never reordered.
  ASSERT_EQ(inventory->PlayerManagerInventory.size(), 3u);
  EXPECT_EQ(inventory->PlayerManagerInventory[0].ItemId, "vid_c");
  EXPECT_EQ(inventory->PlayerManagerInventory[1].ItemId, "vid_fest");
  EXPECT_EQ(inventory->PlayerManagerInventory[2].ItemId, "vid_a");

  // A new vidling moves up on the next showing; the rest keep their order.
  Own("vid_l", 0, 1);
  // OnShow sorts again: vid_l unlocks at 2 and so lands between vid_a at 0 and vid_c at 3, leaving
  // vid_b alone below the title.
  panel->OnShow();
  EXPECT_EQ(Order(), "vid_a vid_l vid_c | vid_b");
  EXPECT_EQ(panel->TitleText->GetText(), "Vidlings: 3/4");
}

TEST_F(VidlingsListTest, EveryVidlingOwnedHidesTheLockedTitleAfterTheLastCard) {
  for (const char* id : {"vid_a", "vid_b", "vid_c", "vid_l"}) Own(id, 0, 1);
  panel->Initialize();
  EXPECT_EQ(Order(), "vid_a vid_b vid_l vid_c");
  EXPECT_FALSE(panel->LockedTitle->ActiveSelf());
  // The four cards take places 0 to 3. The hidden title still has to sit behind them, since its
  // place marks where the locked part would begin.
  EXPECT_EQ(panel->LockedTitle->SiblingIndex(), 4);
}

TEST_F(VidlingsListTest, AWorldWithoutVidlingsShowsNoneOfNone) {
  config->Managers.clear();
  // SetUp() has already built the list from the full config, so the emptied one is built again
  // before the page reads it.
  managers->Build(*config, "main", "main");
  panel->Initialize();
  EXPECT_TRUE(panel->ManagerUIs.empty());
  EXPECT_EQ(panel->TitleText->GetText(), "Vidlings: 0/0");
  EXPECT_FALSE(panel->LockedTitle->ActiveSelf());
}

TEST_F(VidlingsListTest, CardsComeFromThePoolAndARefreshCreatesNone) {
  panel->Initialize();
  ASSERT_EQ(panel->ManagerUIs.size(), 4u);
  // One card is taken for each of the four vidlings of this world, and the rest of the prepared
  // copies stay free.
  EXPECT_EQ(pool->FreeCount(panel->CardTemplate), ManagerPanel::PooledCards - 4);
  const size_t taken = pool->TakenCount();
  const int children = panel->Content->ChildCount();
  // Refreshing has to refill the cards already taken; both the pool's count and the number of
  // children would grow if it took new ones.
  for (int i = 0; i < 3; ++i) panel->Refresh();
  EXPECT_EQ(pool->TakenCount(), taken);
  EXPECT_EQ(panel->Content->ChildCount(), children);
  // Each copy shows its own widgets, not the template's.
  EXPECT_NE(panel->ManagerUIs[0]->Name.Get(), panel->ManagerUIs[1]->Name.Get());
  // The name label lies two levels below its card, so climbing two parents must end at this copy.
  // A reference still bound to the template would end at the template instead.
  EXPECT_EQ(panel->ManagerUIs[0]->Name->GetSceneObject()->Parent()->Parent(), panel->ManagerUIs[0]->GetSceneObject());
}

TEST_F(VidlingsListTest, LockedCardsShowLockAndLevelOnlyBelowTheirUnlockPrestige) {
  struct Case {
    int32_t Prestige;
    bool Lock;
  };
  for (const Case c : {Case{0, true}, Case{2, true}, Case{3, false}, Case{7, false}}) {
    prestige->CurrentPrestige = c.Prestige;
    panel->Initialize();
    // The card is looked up anew for each case, because Initialize fills the page again and may
    // hand vid_c a different copy.
    ManagerCard* epic = CardOf("vid_c");  // unlocks at prestige 3
    ASSERT_NE(epic, nullptr);
    SCOPED_TRACE(c.Prestige);
    EXPECT_EQ(Shown(epic->Lock), c.Lock);
    EXPECT_EQ(Shown(epic->UnlockLevel), c.Lock);
    // The level shown is the unlock prestige plus one, so 3 reads as "Level 4". The text is set
    // even in the cases where its label is hidden.
    EXPECT_EQ(epic->UnlockLevel->GetText(), "Level 4");
    // Reaching the unlock prestige removes the lock and the level but not the locked look: the
    // vidling is still not owned, so the card stays grey and its button off.
    EXPECT_EQ(epic->LockedContent->Alpha, 1.f);
    EXPECT_EQ(epic->MainContent->Alpha, 0.f);
    EXPECT_FALSE(epic->BackgroundButton->Interactable);
    EXPECT_EQ(epic->ManagerIcon->GetMaterial(), Scripts::Orrindale::UiServices::GreyScaleMaterial());
  }
}

TEST_F(VidlingsListTest, ProgressTextFillAndSheenOfAnOwnedCard) {
  // Common vid_a: rank 0 needs no cards, rank 1 needs 2, rank 2 needs 5, rank 3 is the top.
  Own("vid_a", 2, 1);
  panel->Initialize();
  ManagerCard* card = CardOf("vid_a");
  ASSERT_NE(card, nullptr);
  struct Case {
    const char* Name;
    int Rank, Cards;
    ManagerCardFlags Flags;
    std::string Text;
    float Fill;
    bool Sheen;
  };
  ManagerCardFlags three = ManagerCardFlags::Default();
  three.CountOverride = 3;
  // Progress is spare cards over need, with spare being ItemCount minus one. At rank 2 the need is
  // 5: 6 cards give 5/5, 5 cards give 4/5 = 0.8, and 9 cards give the text 8/5 with the fill
  // capped at 1. The override replaces the spare count, so 3/5 = 0.6 although one card leaves none
  // spare. The top rank has no need and shows a full bar without a sheen.
  const Case cases[] = {
      {"count override 3 of 5 whatever the spare cards", 2, 1, three, "3/5", 0.6f, false},
      {"spare cards equal to the need", 2, 6, ManagerCardFlags::Default(), "5/5", 1.f, true},
      {"one card less", 2, 5, ManagerCardFlags::Default(), "4/5", 0.8f, false},
      {"more than needed stays full", 2, 9, ManagerCardFlags::Default(), "8/5", 1.f, true},
      {"highest rank", 3, 4, ManagerCardFlags::Default(), "Max", 1.f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ItemInstance& item = inventory->PlayerManagerInventory.back();
    item.Rank = c.Rank;
    item.ItemCount = c.Cards;
    // The same card is refilled for every case, so whatever a previous case left behind, such as
    // its sheen, has to be cleared by SetManager.
    card->SetManager(item, c.Flags);
    EXPECT_EQ(card->ProgressText->GetText(), c.Text);
    EXPECT_FLOAT_EQ(card->Fill(), c.Fill);
    // The bar's length is set through its right anchor, so AnchorMax.x equals the fill fraction.
    EXPECT_FLOAT_EQ(card->ProgressFill->GetSceneObject()->Rect.AnchorMax.x, c.Fill);
    EXPECT_EQ(card->SheenRunning(), c.Sheen);
    EXPECT_EQ(sheens->Running, c.Sheen ? 1 : 0) << "a refill never leaves an old sheen running";
    // Ranks are stored from 0 and shown from 1.
    EXPECT_EQ(card->Rank->GetText(), std::to_string(c.Rank + 1));
    EXPECT_TRUE(card->BackgroundButton->Interactable);
  }
}

TEST_F(VidlingsListTest, AnAmountOnTheInnerBadgeHidesRankAndProgress) {
  ItemInstance& item = Own("vid_a", 1, 2);
  panel->Initialize();
  ManagerCard* card = CardOf("vid_a");
  // This preset puts the amount in the badge inside the card, not the outer one, and turns the
  // button off even though the vidling is owned.
  card->SetManager(item, ManagerCardFlags::ShopSingleItem(2));
  EXPECT_TRUE(Shown(card->AmountBgInCard));
  EXPECT_FALSE(Shown(card->AmountBg));
  EXPECT_EQ(card->Amount2->GetText(), "+2");
  EXPECT_FALSE(Shown(card->RankBg));
  EXPECT_FALSE(Shown(card->ProgressFill));
  EXPECT_FALSE(Shown(card->ProgressText));
  EXPECT_FALSE(card->BackgroundButton->Interactable);
}

TEST_F(VidlingsListTest, InsideAnEventEveryPresetUsesTheEventFrames) {
  // The presets ask the installed services when they are made, so the event world has to be in
  // place before the list below is built.
  Scripts::Neighbours::Install(std::make_unique<InEventWorld>());
  for (const ManagerCardFlags& f :
       {ManagerCardFlags::Default(), ManagerCardFlags::ItemAmount(1), ManagerCardFlags::ItemCount(1),
        ManagerCardFlags::NoNew(), ManagerCardFlags::NoProgress(), ManagerCardFlags::ShopSingleItem(1),
        ManagerCardFlags::DailyDealItem(1, true), ManagerCardFlags::ModalCard()})
    EXPECT_TRUE(f.EventCard);
  Scripts::Neighbours::ResetAll();
  // With the event world gone, a newly made preset is back to the ordinary frames.
  EXPECT_FALSE(ManagerCardFlags::Default().EventCard);
}

TEST_F(VidlingsListTest, APooledCardLosesItsItemAndItsSheenWhenReusedLockedOrReturned) {
  ItemInstance& item = Own("vid_a", 2, 6);  // enough cards: a sheen
  panel->Initialize();
  ManagerCard* card = CardOf("vid_a");
  ASSERT_TRUE(card->SheenRunning());
  card->SetLocked();
  EXPECT_FALSE(card->SheenRunning()) << "the locked look shows no bar";
  EXPECT_EQ(sheens->Running, 0);

  card->SetManager(item, ManagerCardFlags::Default());
  ASSERT_EQ(sheens->Running, 1);
  // Set from a bare definition, the card no longer holds the vidling: a tap opens nothing.
  card->SetManager(config->Managers.at("vid_b"), ManagerCardFlags::Default());
  EXPECT_FALSE(card->Manager.has_value());
  card->BackgroundButton->OnClick.Invoke();
  EXPECT_FALSE(detailsWindow->IsOpen);

  card->SetManager(item, ManagerCardFlags::Default());
  ASSERT_EQ(sheens->Running, 1);
  // Returning the card has to stop its sheen too, as the service keeps running it until
  // RemoveSheen is called, whether the card is in use or not.
  pool->Return(card->GetSceneObject());
  EXPECT_EQ(sheens->Running, 0) << "a card back in the pool runs no sheen";
}

TEST_F(VidlingsListTest, ATapOnAnOwnedCardOpensItsDetailsAndALockedOneNothing) {
  Own("vid_b", 0, 1);
  panel->Initialize();
  // Invoke fires the click directly instead of sending a pointer to the button, so this also shows
  // that the click handler does nothing for a locked card.
  CardOf("vid_c")->BackgroundButton->OnClick.Invoke();  // locked: its button is off anyway
  EXPECT_FALSE(detailsWindow->IsOpen);
  CardOf("vid_b")->BackgroundButton->OnClick.Invoke();
  EXPECT_TRUE(detailsWindow->IsOpen);
}

TEST_F(VidlingsListTest, ARankUpRefillsItsCardUntilTheWorldCleansUp) {
  ItemInstance& item = Own("vid_a", 1, 1);
  panel->Initialize();
  ManagerCard* card = CardOf("vid_a");
  EXPECT_EQ(card->Rank->GetText(), "2");
  item.Rank = 2;
  // Changing the item alone does not touch the card; the page refills it when this event arrives.
  // Rank 2 then reads as "3".
  managers->ManagerRankedUp.Invoke(item);
  EXPECT_EQ(card->Rank->GetText(), "3");

  ItemInstance stranger = item;
  stranger.ItemId = "nobody";
  stranger.Rank = 0;
  // The item's id decides which card is refilled. An unknown id matches none, so rank 0 must not
  // turn up on vid_a's card.
  panel->RefreshManager(stranger);  // no card: nothing changes
  EXPECT_EQ(card->Rank->GetText(), "3");

  // CleanUp ends the page's subscription to ManagerRankedUp. Were it still listening, rank 0 would
  // change the label to "1".
  panel->CleanUp();
  item.Rank = 0;
  managers->ManagerRankedUp.Invoke(item);
  EXPECT_EQ(card->Rank->GetText(), "3") << "no longer listening";
}

TEST_F(VidlingsListTest, ACancelledProgressAnimationJumpsToItsFinalState) {
  ItemInstance& item = Own("vid_a", 2, 6);  // 5 spare of 5 needed
  panel->Initialize();
  ManagerCard* card = CardOf("vid_a");
  // ItemCount(1) starts the bar at 1/5 = 0.2 without a sheen, although the 5 spare cards would
  // fill it. That is the state the animation counts up from.
  card->SetManager(item, ManagerCardFlags::ItemCount(1));
  ASSERT_FALSE(card->SheenRunning());
  card->StartRoutine(card->AnimateProgression(1, 5, 2.f));
  Frames(10);
  EXPECT_GT(card->Fill(), 0.2f);
  EXPECT_LT(card->Fill(), 1.f);
  // The flag is read by the running routine, so it takes a frame to act. The routine then sets the
  // end values itself: 5/5, a full bar and the sheen that a finished count would bring.
  card->CancelAnimation = true;
  Frames(2);
  EXPECT_FLOAT_EQ(card->Fill(), 1.f);
  EXPECT_EQ(card->ProgressText->GetText(), "5/5");
  EXPECT_TRUE(card->SheenRunning());

  // Without a need (the top rank) the count runs and a cancel simply ends it.
  item.Rank = 3;
  // At the top rank the bar is full already and there is no need to divide by, so the animation
  // has to leave the fill alone.
  card->SetManager(item, ManagerCardFlags::Default());
  card->StartRoutine(card->AnimateProgression(2, 4, 1.f));
  Frames(3);
  card->CancelAnimation = true;
  Frames(2);
  EXPECT_FLOAT_EQ(card->Fill(), 1.f);
}

// The missing-cards window without a server: its filling and its refusals.
TEST_F(VidlingsListTest, MissingCardsWindowShowsTheMissingCountAndThePrice) {
  ItemInstance& item = Own("vid_a", 2, 3);  // 2 spare of 5 needed; Common cards cost 40
  // The window is shown before it is filled, because SetData may close it again when there is
  // nothing to buy.
  windows->ShowWindow<NotEnoughCardsWindow>();
  missing->SetData(item, nullptr);
  EXPECT_TRUE(missing->IsOpen);
  // The need of 5 minus 2 spare cards leaves 3 to buy, and 3 times 40 gives the 120 looked for on
  // the button.
  EXPECT_EQ(missing->AmountNeeded, 3);
  EXPECT_EQ(missing->CardCountText->GetText(), "3");
  EXPECT_EQ(missing->ProgressText->GetText(), "2/5");
  EXPECT_FLOAT_EQ(missing->ProgressFill->Rect.AnchorMax.x, 0.4f);
  EXPECT_EQ(missing->CurrentLevel->GetText(), "Level 3");
  EXPECT_EQ(missing->NextLevel->GetText(), "Level 4");
  EXPECT_NE(missing->YesText->GetText().find("120"), std::string::npos) << missing->YesText->GetText();
  // A second filling starts from the labels' templates again.
  item.ItemCount = 5;
  // Now 5 cards make 4 spare, so one is missing. If the first filling had overwritten the
  // templates, there would be nothing left to put these numbers into.
  missing->SetData(item, nullptr);
  EXPECT_EQ(missing->ProgressText->GetText(), "4/5");
  EXPECT_EQ(missing->CardCountText->GetText(), "1");
}

TEST_F(VidlingsListTest, MissingCardsWindowClosesForWhatCannotBeBought) {
  struct Case {
    const char* Name;
    const char* Id;
    int Rank, Cards;
  };
  // In each case SetData has to refuse: rank 3 has no next rank, rank 0 needs no cards, and 3
  // cards at rank 1 are 2 spare of 2 needed. The Legendary case does lack cards, 0 spare of 2, but
  // they have no price.
  const Case cases[] = {
      {"highest rank", "vid_a", 3, 1},
      {"a next rank costing no cards", "vid_a", 0, 1},
      {"enough cards already", "vid_a", 1, 3},
      {"legendary cards have no price", "vid_l", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    inventory->PlayerManagerInventory.clear();
    ItemInstance& item = Own(c.Id, c.Rank, c.Cards);
    windows->ShowWindow<NotEnoughCardsWindow>();
    // The frames before and after SetData let the opening and closing effects run out, since a
    // window counts as open until its close effect ends.
    Frames(30);
    missing->SetData(item, nullptr);
    Frames(30);
    EXPECT_FALSE(missing->IsOpen);
    EXPECT_EQ(missing->AmountNeeded, 0);
    // Read after the refusal, so a difference could come only from Purchase.
    const double before = economy->Balance("HA");
    missing->Purchase();  // nothing to buy: nothing taken
    EXPECT_EQ(economy->Balance("HA"), before);
  }
}

}  // namespace
}  // namespace ScreensTests
