// The details window of a vidling or game card: what it shows in each state,
// when its rank-up button can be pressed, and where a tap leads (the rank-up
// with the games page and the rooms' celebration, the missing cards, the
// shop's can't-afford notice, the card's web page).
#include "screens/vidlings/manager_details_ui.h"

#include <gtest/gtest.h>

#include "backend/game_settings.h"
#include "core/game_definitions.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "screens/crate_reveal/confirm_purchase.h"
#include "screens/crate_reveal/crate_reveal_builder.h"
#include "screens/games/generators_panel.h"
#include "screens/hud/bottom_bar.h"
#include "screens/overlays/system_overlays.h"
#include "screens/pages/panel.h"
#include "screens/vidlings/not_enough_cards_window.h"
#include "screens/vidlings/rank_up_rooms.h"
#include "screens/window_manager.h"
#include "services/sdks/url_opener.h"
#include "tests/screens/screens_world_fixture.h"
#include "toolkit/orr_format.h"

namespace ScreensTests {
namespace {

using Scripts::ItemInstance;
using Scripts::ItemType;
using Scripts::Rarity;
using Scripts::UI::GeneratorDisplay;
using Scripts::UI::GeneratorsPanel;
using Scripts::UI::ManagerDetailsUI;
using Scripts::UI::Panel;

// Sets up a world, its pages and the window layer for the details window. A test calls Open first,
// puts cards in the inventory with Owned, then either fills the window with SetData or shows it
// through the layer with ManagerDetailsUI::Open. Taps only start things: Step runs the frames in
// which windows close, pages switch and celebrations play.
class ManagerDetailsTest : public ProductionTest::ScreensWorld {
 protected:
  // The list of opened addresses is static, so it is emptied before each test; otherwise the link
  // test could see another test's entries.
  void SetUp() override {
    ScreensWorld::SetUp();
    ::Orrindale::Sdk::UrlOpener::Clear();
    auto* services = Engine::SceneObject::Create("DetailsServices");
    auto* definitions = services->AddComponent<Scripts::UI::GameDefinitions>();
    // InTextIconName ends up in the sprite tags of the labels: main_Soft shows as the Views icon
    // and main_Secondary, which pays for rank-ups, as Coins.
    for (const auto& [code, icon] : {std::pair{"main_Soft", "Views"}, std::pair{"main_Secondary", "Coins"}}) {
      auto def = std::make_shared<Scripts::AssetDefinitions::CurrencyDefinition>();
      def->DisplayName = code;
      def->InTextIconName = icon;
      definitions->Currencies[code] = def;
    }
    for (Rarity r : {Rarity::Common, Rarity::Rare, Rarity::Epic, Rarity::Legendary}) {
      // rank 0 -> 1: 2 cards and 50; 1 -> 2: 5 cards and 200; rank 2 is the highest.
      config->Costs[{"main", ItemType::Manager, r}] = {{2, 50}, {5, 200}};
      // A game's second rank needs no cards, only 80 of the currency. This gives the case of a
      // progress bar with nothing to collect.
      config->Costs[{"main", ItemType::Business, r}] = {{2, 50}, {0, 80}};
    }
  }
  // Panel statics and tweens may refer to objects of this world, so they are dropped while it
  // still stands.
  void TearDown() override {
    Panel::ClearStatics();
    Engine::Tweens::Clear();
    ScreensWorld::TearDown();
  }

  // The world with three rooms (the last one not bought), the games and
  // vidlings pages, the bottom bar and the window layer.
  void Open(std::vector<std::pair<std::string, Scripts::Configs::ItemDefinition>> cards = {}) {
    // The cards go into the config before Load and Build, which make their definitions from it; a
    // card added afterwards would not be found in managers->Definitions.
    for (auto& [table, d] : cards) (table == "game" ? config->Businesses : config->Managers)[d.Id] = d;
    Load({{"gen_a"}, {"gen_b"}, {"gen_c"}});
    generators->ActiveGenerators[0].SaveData->Level = 3;
    generators->ActiveGenerators[1].SaveData->Level = 1;
    managers->Build(*config, "main", "main");

    Engine::SceneObject* canvas = Engine::SceneObject::Create("UI", root);
    canvas->Rect.Stretch();
    canvas->AddComponent<Engine::Canvas>();
    Engine::SceneObject* vidlingsPage = Engine::SceneObject::Create("ManagerPanel", canvas);
    vidlingsPage->Rect.Stretch();
    vidlings = vidlingsPage->AddComponent<Scripts::UI::ManagerPanel>();
    vidlings->Order = -1;
    Engine::SceneObject* gamesPage = Engine::SceneObject::Create("GeneratorsPanel", canvas);
    gamesPage->Rect.Stretch();
    games = gamesPage->AddComponent<GeneratorsPanel>();
    games->Initialize();
    // Replaces the animation with a record of room, text and kind, such as "gen_b x1.25 time". The
    // kind is told from whether the label speaks of Speed.
    games->PlayStatUp = [this](GeneratorDisplay& gd) {
      Celebrated.push_back(gd.ActiveGeneratorSlot->Id() + " " + gd.StatText->GetText() + " " +
                           (gd.StatUpTextText->GetText().find("Speed") != std::string::npos ? "time" : "views"));
      // No animation runs here that could reach its end, so the state is set to finished at once
      // and the next celebration can follow.
      gd.StatAnimation = Scripts::UI::StatAnimationState::Finished;
    };
    // The vidlings page is shown first, so games->IsOpen turns true only when a rank-up has really
    // switched pages.
    Panel::ShowPanel(vidlings);

    Engine::SceneObject* barObject = Engine::SceneObject::Create("BottomBar", canvas);
    bar = barObject->AddComponent<Scripts::UI::BottomBar>();
    auto button = [&](const char* name) {
      Engine::SceneObject* o = Engine::SceneObject::Create(name, barObject);
      o->AddComponent<Engine::Image>();
      return o->AddComponent<Scripts::Orrindale::OrrButton>();
    };
    bar->ManagersButton = button("ManagersButton");
    bar->GameButton = button("GameButton");
    bar->ShopButton = button("ShopButton");
    // The list has five places; the two buttons these tests do not use are left as empty handles.
    bar->BottomButtons = {bar->ManagersButton, bar->GameButton, bar->ShopButton, {}, {}};

    layer = Scripts::UI::BuildWindowLayer(canvas);
    details = ManagerDetailsUI::Build(layer->GetSceneObject());
    Scripts::CrateReveal::BuildRewardWindows(layer->GetSceneObject());
    Engine::SceneObject* missing = Engine::SceneObject::Create("NotEnoughCardsWindow", layer->GetSceneObject());
    missing->AddComponent<Engine::CanvasGroup>();
    missing->AddComponent<Scripts::UI::NotEnoughCardsWindow>();
    // Comes after all windows have been attached, so the layer finds them when it starts and
    // GetWindow can return them.
    layer->Initialize();
  }

  // With these multipliers the view bonus is 2, 3 and 4.5 at ranks 0, 1 and 2, and the time bonus
  // 1, 1.25 and 1.5625. The tests' expected texts follow from these numbers.
  static Scripts::Configs::ItemDefinition Card(const std::string& id, const std::string& affect,
                                               Rarity rarity = Rarity::Common, ItemType type = ItemType::Manager) {
    Scripts::Configs::ItemDefinition d;
    d.Id = id;
    d.DisplayName = "Name of " + id;
    d.Type = type;
    d.World = "main";
    d.AffectId = affect;
    d.Rarity = rarity;
    // views 2 * 1.5^rank, time 1 * 1.25^rank
    d.Multipliers = {{0, {2.0, 1.5, 1.0, 1.25}}};
    return d;
  }
  // The count includes the card itself, so a count of 3 means two cards to spend. The returned
  // reference points into a vector: another call for the same kind of card may move the items and
  // leave it dangling.
  ItemInstance& Owned(const Scripts::Configs::ItemDefinition& d, int rank, int count) {
    ItemInstance item;
    item.ItemId = d.Id;
    item.Definition = d;
    item.Rank = rank;
    item.ItemCount = count;
    auto& list = d.Type == ItemType::Business ? inventory->PlayerBusinessInventory : inventory->PlayerManagerInventory;
    list.push_back(item);
    return list.back();
  }
  void SetSecondary(double v) { economy->SetBalance("main_Secondary", v); }
  // The window takes the state of the bar's shop button as the sign of whether the shop can be
  // visited.
  void ShopOpen(bool on) { bar->ShopButton->SetInteractable(on); }
  // Frames with the window layer's per-frame update.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      // The layer's update is called by hand after each frame; with Frames alone, queued windows
      // would not be opened or closed.
      layer->UpdateWindowManager(FrameTime);
    }
  }
  bool Interactable() const { return details->RankUpButton->Interactable; }
  bool Active(const Engine::Handle<Engine::TextLabel>& l) const { return l->GetSceneObject()->ActiveSelf(); }
  // Formats with the same settings as the button's price, so expected labels do not repeat the
  // number format by hand.
  static std::string N(double v) { return Scripts::Orrindale::Orr::FormatDouble(v, 4, 2, " ", false); }

  Scripts::UI::WindowManager* layer = nullptr;
  ManagerDetailsUI* details = nullptr;
  GeneratorsPanel* games = nullptr;
  Scripts::UI::ManagerPanel* vidlings = nullptr;
  Scripts::UI::BottomBar* bar = nullptr;
  // Filled in the order the celebrations play, so comparing the whole list checks rooms, kinds and
  // order together.
  std::vector<std::string> Celebrated;
};

TEST_F(ManagerDetailsTest, FillsEveryStateOfTheWindow) {
  auto same = Card("same", "gen_a");
  // Growth factors of 1 leave both values as they are, so the label drops the arrow and the second
  // value: 3x alone, not 3x to 3x.
  same.Multipliers = {{0, {3.0, 1.0, 1.0, 1.0}}};  // the next rank changes nothing
  Open({{"vidling", Card("ava", "gen_a")}, {"vidling", same}, {"game", Card("game_a", "gen_a", Rarity::Rare, ItemType::Business)}});
  const std::string views = "<sprite name=Views>", coins = "<sprite name=Coins>";
  // An empty View or Time means that the case does not check that label, not that the label should
  // be empty.
  struct Case {
    const char* Name;
    std::string Id;
    int Rank, Count;
    std::string View, Time, Bar, Button;
    float Fill;
    bool RarityShown;
  } cases[] = {
      {"normal", "ava", 0, 2, "<size=50>" + views + "</size>" + "2x <sprite name=Arrow2> <size=50>" + views +
                                 "</size>" + "3x<size=35><sprite name=Upgrade>",
       // 1.25 keeps its decimals: the big-number format would floor it to 1.
       "<size=50><sprite name=Hourglass></size>1x <sprite name=Arrow2> <size=50><sprite name=Hourglass></size>"
       "1.25x<size=35><sprite name=Upgrade>",
       "1 / 2", "Upgrade\n" + coins + N(50), 0.5f, true},
      {"no change at the next rank", "same", 0, 4, "<size=50>" + views + "</size>3x",
       "<size=50><sprite name=Hourglass></size>1x", "3 / 2", "Upgrade\n" + coins + N(50), 1.f, true},
      {"a game: no rarity", "game_a", 0, 1, "", "", "0 / 2", "Upgrade\n" + coins + N(50), 0.f, false},
      {"a rank that needs no cards shows a full bar", "game_a", 1, 1, "", "", "0 / 0", "Upgrade\n" + coins + N(80), 1.f,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both lists are emptied for each case, so the card being shown is the only one owned.
    inventory->PlayerManagerInventory.clear();
    inventory->PlayerBusinessInventory.clear();
    const auto& d = managers->Definitions.at(c.Id);
    details->SetData(Owned(d, c.Rank, c.Count));
    if (!c.View.empty()) {
      EXPECT_EQ(details->ViewMultiplier->GetText(), c.View);
    }
    if (!c.Time.empty()) {
      EXPECT_EQ(details->TimeMultiplier->GetText(), c.Time);
    }
    // Spare cards against the cost: a count of 2 at rank 0 reads 1 / 2, and a count of 4 reads 3 /
    // 2, since the text is not cut at the cost.
    EXPECT_EQ(details->ProgressBarText->GetText(), c.Bar);
    EXPECT_EQ(details->RankUpButtonText->GetText(), c.Button);
    // The fill does stop at 1: 3 of 2 gives a full bar. With a cost of 0 there is no ratio to
    // take, and the bar is full as well.
    EXPECT_FLOAT_EQ(details->ProgressBarFill->Rect.AnchorMax.x, c.Fill);
    // Ranks are stored from 0 and shown from 1.
    EXPECT_EQ(details->RankText->GetText(), std::to_string(c.Rank + 1));
    EXPECT_EQ(details->VidlingName->GetText(), "Name of " + c.Id);
    EXPECT_EQ(details->AutomationText->GetText(), "gen_a");
    EXPECT_EQ(Active(details->Rarity), c.RarityShown);
    EXPECT_TRUE(details->NotMaxLevel->ActiveSelf());
    EXPECT_FALSE(Active(details->MaxLevel));
    EXPECT_TRUE(details->RankUpButton->GetSceneObject()->ActiveSelf());
  }
}

TEST_F(ManagerDetailsTest, AtTheHighestRankShowsMaxLevelAndNoButton) {
  Open({{"vidling", Card("ava", "gen_a")}});
  // There are two cost rows, for leaving ranks 0 and 1, so rank 2 has no next one however many
  // cards are owned. The bonus is 2 * 1.5 * 1.5 = 4.5.
  details->SetData(Owned(managers->Definitions.at("ava"), 2, 9));
  EXPECT_EQ(details->MaxLevel->GetText(), "MAX LEVEL!\nView Bonus: x4.5");
  EXPECT_EQ(details->ProgressBarText->GetText(), "Max Level!");
  EXPECT_FLOAT_EQ(details->ProgressBarFill->Rect.AnchorMax.x, 1.f);
  EXPECT_TRUE(Active(details->MaxLevel));
  EXPECT_FALSE(details->NotMaxLevel->ActiveSelf());
  EXPECT_FALSE(details->RankUpButton->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(details->CanRankUp());
  // A tap that still reaches the window spends nothing.
  SetSecondary(1e6);
  TestSupport::LogCapture log;
  // Called directly because the button is hidden. With cards and money in plenty, the rank alone
  // must stop it.
  details->RankUpTapped();
  EXPECT_TRUE(log.Contains("Clicked rank up button but no more ranks left"));
  EXPECT_EQ(inventory->PlayerManagerInventory[0].Rank, 2);
  EXPECT_EQ(economy->Balance("main_Secondary"), 1e6);
}

// Who can press the button with too few cards or too little currency, and
// what its label says.
TEST_F(ManagerDetailsTest, ShortCardsOrCurrencyDecideTheButton) {
  // Short of cards, an Epic cannot go on, a Rare can while the shop is open, and a Legendary can
  // once it has a price. With its cards but too little currency, any of the tested cards needs the
  // open shop, as the tap leads there.
  Open({{"vidling", Card("c", "gen_a")},
        {"vidling", Card("r", "gen_a", Rarity::Rare)},
        {"vidling", Card("e", "gen_a", Rarity::Epic)},
        {"vidling", Card("l", "gen_a", Rarity::Legendary)}});
  struct Case {
    const char* Name;
    std::string Id;
    int Count;
    double Balance;
    bool Shop;
    int LegendaryPrice;
    bool NotEnoughLabel, Interactable;
  } cases[] = {
      {"Epic, 1 of 2 cards", "e", 2, 1e6, true, 0, true, false},
      {"Rare, 1 of 2 cards, shop open", "r", 2, 1e6, true, 0, false, true},
      {"Rare, 1 of 2 cards, no shop", "r", 2, 1e6, false, 0, false, false},
      {"Legendary short, not for sale", "l", 2, 1e6, true, 0, true, false},
      {"Legendary short, priced by the settings", "l", 2, 1e6, true, 500, false, true},
      {"Epic with its cards, too little currency, shop open", "e", 3, 49, true, 0, false, true},
      {"enough cards, too little currency, no shop", "c", 3, 49, false, 0, false, false},
      {"all paid, no shop needed", "c", 3, 50, false, 0, false, true},
  };
  auto* settings = Engine::SceneObject::Create("Settings")->AddComponent<Scripts::GameSettings>();
  // Set by hand, since no settings are loaded in this test; each case then writes its own price.
  settings->Initialized = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    inventory->PlayerManagerInventory.clear();
    // A price of 0 means that Legendary cards are not for sale, which gives the same dead button
    // as an Epic short of cards.
    settings->settings.BuyManagerLegendaryCardCost = c.LegendaryPrice;
    SetSecondary(c.Balance);
    ShopOpen(c.Shop);
    // Comes after price, balance and shop are set, because the label and the button's state are
    // decided while the window is filled.
    details->SetData(Owned(managers->Definitions.at(c.Id), 0, c.Count));
    // Compares two truth values, so a case that expects another label fails if this one appears.
    EXPECT_EQ(details->RankUpButtonText->GetText() == "Not Enough Cards", c.NotEnoughLabel);
    EXPECT_EQ(Interactable(), c.Interactable);
  }
}

TEST_F(ManagerDetailsTest, VidlingRankUpSpendsOnceShowsTheGamesPageAndCelebratesItsRoom) {
  Open({{"vidling", Card("ava", "gen_b")}});
  // Enough for two rank-ups: only the first tap may spend.
  ItemInstance& ava = Owned(managers->Definitions.at("ava"), 0, 8);
  // Eight copies leave seven to spend, which covers 2 + 5, and 1000 covers 50 + 200. A second
  // rank-up would therefore go through if nothing but the cost stood in its way.
  SetSecondary(1000);
  ManagerDetailsUI::Open(ava);
  Step();
  ASSERT_TRUE(details->IsOpen);
  ASSERT_TRUE(Interactable());
  // Two taps in one frame: the first disables the button, the second spends nothing.
  details->RankUpButton->Press();
  details->RankUpButton->Press();
  // Goes past the disabled button straight to the handler, which has to refuse by itself while the
  // first rank-up is being shown.
  details->RankUpTapped();
  EXPECT_EQ(ava.Rank, 1);
  // One rank-up took 2 cards from 8 and 50 from 1000; a second would have left 1 card and 750.
  EXPECT_EQ(ava.ItemCount, 6);
  EXPECT_EQ(economy->Balance("main_Secondary"), 950);
  // The card held by the window must show the new rank as well as the one in the inventory.
  EXPECT_EQ(details->CurrentManager->Rank, 1);
  Step(40);
  EXPECT_FALSE(details->IsOpen);
  EXPECT_TRUE(games->IsOpen);
  // Time comes before views, and the texts give the growth of this one rank, x1.5, not the total
  // bonus of x3.
  EXPECT_EQ(Celebrated, (std::vector<std::string>{"gen_b x1.25 time", "gen_b x1.5 views"}));
  // Filled again after the cut-scene: the next rank's price.
  EXPECT_EQ(details->RankUpButtonText->GetText(), "Upgrade\n<sprite name=Coins>" + N(200));
}

TEST_F(ManagerDetailsTest, GlobalVidlingCelebratesEveryBoughtRoomInOrder) {
  auto global = Card("star", "global");
  // Time growth is 1, so the rank-up changes nothing there and each room gets a single
  // celebration.
  global.Multipliers = {{0, {2.0, 1.5, 1.0, 1.0}}};  // views only
  Open({{"vidling", global}});
  SetSecondary(50);
  ManagerDetailsUI::Open(Owned(managers->Definitions.at("star"), 0, 3));
  details->RankUpTapped();
  // More frames than for a single room, because the rooms are celebrated one after another.
  Step(60);
  // gen_c was never bought: no celebration there.
  EXPECT_EQ(Celebrated, (std::vector<std::string>{"gen_a x1.5 views", "gen_b x1.5 views"}));
}

TEST_F(ManagerDetailsTest, FailedRankUpRefillsAndCelebratesNothing) {
  Open({{"vidling", Card("ava", "gen_a")}});
  ItemInstance& ava = Owned(managers->Definitions.at("ava"), 0, 3);
  SetSecondary(50);
  ManagerDetailsUI::Open(ava);
  Step();
  // Without the game core the rank-up cannot happen.
  Engine::Scene::Destroy(managers);
  // Destroys are deferred to the end of a frame. Flushing them makes the instance disappear before
  // the tap, without running frames in between.
  Engine::Scene::FlushDestroys();
  managers = nullptr;
  ASSERT_EQ(Scripts::Managers::Instance(), nullptr);
  details->RankUpTapped();
  Step(20);
  // Nothing may be taken for a rank that was not given, so rank and balance are checked together.
  EXPECT_EQ(ava.Rank, 0);
  EXPECT_EQ(economy->Balance("main_Secondary"), 50);
  // The window closes only for a celebration; after a failure it stays, and the page behind it is
  // not switched.
  EXPECT_TRUE(details->IsOpen);
  EXPECT_FALSE(games->IsOpen);
  EXPECT_TRUE(Celebrated.empty());
  EXPECT_TRUE(Interactable()) << "refilled: the player may try again";
}

TEST_F(ManagerDetailsTest, MissingCardsOpenTheCardShopOnlyWhileTheShopIsOpen) {
  Open({{"vidling", Card("r", "gen_a", Rarity::Rare)}});
  ItemInstance& rare = Owned(managers->Definitions.at("r"), 0, 2);
  SetSecondary(1e6);
  auto* missing = layer->GetWindow<Scripts::UI::NotEnoughCardsWindow>();
  ShopOpen(false);
  ManagerDetailsUI::Open(rare);
  // The card is one short and the shop is closed, so the tap has nowhere to lead and no window
  // opens.
  details->RankUpTapped();
  Step(5);
  EXPECT_FALSE(missing->IsOpen);
  ShopOpen(true);
  details->RankUpTapped();
  Step(5);
  EXPECT_TRUE(missing->IsOpen);
  // The card shop opens on top of the details, which stay open beneath it; too little currency, in
  // contrast, closes them.
  EXPECT_TRUE(details->IsOpen);
  EXPECT_EQ(rare.Rank, 0);
  EXPECT_EQ(economy->Balance("main_Secondary"), 1e6);
}

TEST_F(ManagerDetailsTest, TooLittleCurrencyClosesTheWindowAndPointsToTheShop) {
  Open({{"vidling", Card("c", "gen_a")}});
  ItemInstance& card = Owned(managers->Definitions.at("c"), 0, 3);
  // The cards are complete, 2 of 2, and 10 is below the price of 50, so the currency alone decides
  // where the tap leads.
  SetSecondary(10);
  ShopOpen(true);
  ManagerDetailsUI::Open(card);
  Step();
  // The button stays usable with too little currency while the shop is open, since this tap is the
  // way to the notice.
  details->RankUpTapped();
  Step(10);
  auto* dialog = layer->GetWindow<::ConfirmPurchase>();
  EXPECT_FALSE(details->IsOpen);
  EXPECT_TRUE(dialog->IsOpen);
  EXPECT_EQ(dialog->Title->GetText(), "Can't Afford!");
  EXPECT_EQ(card.Rank, 0);
  EXPECT_EQ(economy->Balance("main_Secondary"), 10);
}

TEST_F(ManagerDetailsTest, GameRankUpWithItsRoomSwitchesTabsAndWithoutOneStaysOpen) {
  Open({{"game", Card("game_a", "gen_a", Rarity::Common, ItemType::Business)},
        {"game", Card("game_x", "gen_elsewhere", Rarity::Common, ItemType::Business)}});
  // Exactly two rank-ups at 50 each, one for each game; a charge made twice would leave the second
  // one unpaid.
  SetSecondary(100);
  ManagerDetailsUI::Open(Owned(managers->Definitions.at("game_x"), 0, 3));
  details->RankUpTapped();
  Step(10);
  // The missing room affects only the celebration: the rank is bought all the same. The item is
  // read by index because no reference to it was kept.
  EXPECT_EQ(inventory->PlayerBusinessInventory[0].Rank, 1);
  EXPECT_TRUE(details->IsOpen) << "no room to celebrate: the window stays";
  EXPECT_FALSE(games->IsOpen);
  EXPECT_EQ(details->RankText->GetText(), "2");

  ItemInstance& game = Owned(managers->Definitions.at("game_a"), 0, 3);
  // The window is still open from the first game, so it is filled with the second card in place
  // instead of being opened again.
  details->SetData(game);
  details->RankUpTapped();
  Step(40);
  EXPECT_EQ(game.Rank, 1);
  EXPECT_FALSE(details->IsOpen);
  EXPECT_TRUE(games->IsOpen);
  EXPECT_EQ(Celebrated, (std::vector<std::string>{"gen_a x1.25 time", "gen_a x1.5 views"}));
}

TEST_F(ManagerDetailsTest, LinkBackOpensOnlyWebPages) {
  auto linked = Card("linked", "gen_a");
  linked.LinkBackURL = "https://example.com/watch?v=1";
  auto hostile = Card("hostile", "gen_a");
  hostile.LinkBackURL = "file:///etc/passwd";
  Open({{"vidling", Card("plain", "gen_a")}, {"vidling", linked}, {"vidling", hostile}});
  auto shown = [&] { return details->LinkbackButton->GetSceneObject()->ActiveSelf(); };
  details->SetData(Owned(managers->Definitions.at("plain"), 0, 1));
  EXPECT_FALSE(shown());
  details->SetData(Owned(managers->Definitions.at("hostile"), 0, 1));
  EXPECT_FALSE(shown());
  // Calls the handler although the button is hidden, so the address has to be checked at the tap
  // as well as when the button is shown.
  details->LinkbackTapped();
  EXPECT_TRUE(::Orrindale::Sdk::UrlOpener::Opened().empty());
  ManagerDetailsUI::Open(Owned(managers->Definitions.at("linked"), 0, 1));
  Step();
  EXPECT_TRUE(shown());
  details->LinkbackButton->Press();
  // Comparing the whole list shows that the one press opened this address once and that none of
  // the earlier steps added an entry.
  EXPECT_EQ(::Orrindale::Sdk::UrlOpener::Opened(), std::vector<std::string>{"https://example.com/watch?v=1"});
}

TEST(ManagerDetailsRules, WebAddresses) {
  struct Case {
    const char* Url;
    bool Web;
  } cases[] = {{"https://example.com", true},  {"HTTP://example.com/a?b=c", true}, {"http://", false},
               {"", false},                    {"javascript:alert(1)", false},    {"file:///etc/passwd", false},
               {"market://details?id=x", false}, {"https://a.com b", false},     {"https://a.com\n--x", false},
               {" https://a.com", false}};
  for (const Case& c : cases) EXPECT_EQ(ManagerDetailsUI::IsWebAddress(c.Url), c.Web) << c.Url;
}

// A rank picks the picture of the same number, held inside the list: -1 gives 0, and 9 with four
// pictures gives 3. An empty list gives 0, as its last index, 0 - 1, would wrap around to a huge
// number.
TEST(ManagerDetailsRules, ComputerArtIndexStaysInItsList) {
  using Scripts::UI::RankUpRooms::ComputerSpriteIndex;
  struct Case {
    int Rank;
    size_t Count, Index;
  } cases[] = {{-1, 4, 0}, {0, 4, 0}, {1, 4, 1}, {3, 4, 3}, {9, 4, 3}, {2, 0, 0}, {5, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(ComputerSpriteIndex(c.Rank, c.Count), c.Index) << c.Rank << " of " << c.Count;
}

TEST_F(ManagerDetailsTest, NothingToShowOrRankChangesNothing) {
  Open();
  TestSupport::LogCapture log;
  // No card has been set yet, so the handler must stop before it reads one.
  details->RankUpTapped();
  EXPECT_TRUE(log.Contains("Trying to rank up manager but current item is null."));
  // An instance made without id or definition is treated as no card at all: it is logged and not
  // stored, so CurrentManager stays empty.
  details->SetData(ItemInstance{});
  EXPECT_TRUE(log.Contains("Tried to set null manager"));
  EXPECT_FALSE(details->CurrentManager.has_value());
}

}  // namespace
}  // namespace ScreensTests
