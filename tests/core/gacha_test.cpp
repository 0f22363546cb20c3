// The reward service: what a grant adds, deposits, shows and announces.
#include "core/catalog.h"
#include "core/gacha.h"
#include "core/game_definitions.h"
#include "core/rewards.h"
#include "backend/items/purchase_date.h"
#include "tests/core/items_fixture.h"

namespace {

using Scripts::Gacha;
using Scripts::PurchaseDisplayFlags;

// The fixture and the installed presentation share one of these, so a test can read it without
// reaching into the presentation. The lists are filled by the presentation; WindowOpen and
// SoftPerSecond go the other way, set by a test and read back by the code under test.
struct Recorded {
  std::vector<Scripts::RevealedRewards> Reveals;
  std::vector<std::string> Crates;
  std::vector<std::string> Sprays;
  bool WindowOpen = false;
  double SoftPerSecond = 0;
};

class RecordingPresentation final : public Scripts::RewardPresentation {
 public:
  explicit RecordingPresentation(std::shared_ptr<Recorded> r) : r_(std::move(r)) {}
  void ShowCrate(const std::string& crateId, std::function<void()> onHidden) override {
    r_->Crates.push_back(crateId);
    // The callback is kept rather than run, so an animation stays in progress until a test ends it
    // by calling hide_. A second crate overwrites it, and only the latest can then be hidden.
    hide_ = std::move(onHidden);
  }
  void DisplayRewards(const Scripts::RevealedRewards& rewards) override { r_->Reveals.push_back(rewards); }
  bool AnyWindowOpen() const override { return r_->WindowOpen; }
  void Spray(const Scripts::CurrencyQueuee& q) override { r_->Sprays.push_back(q.Code); }
  double SoftForSecondsOfProduction(double seconds) const override { return seconds * r_->SoftPerSecond; }
  std::function<void()> hide_;

 private:
  std::shared_ptr<Recorded> r_;
};

class GachaTest : public CoreTests::ItemsFixture {
 protected:
  void SetUp() override {
    ItemsFixture::SetUp();
    auto* services = Engine::SceneObject::Create("RewardServices");
    catalog = services->AddComponent<Scripts::Catalog>();
    gacha = services->AddComponent<Gacha>();
    // The class selects the path a grant takes: in these tests a Bundle is opened on the spot, a
    // timewarp goes to the inventory as an instance, and Pack's class is refused with a log line.
    for (const auto& [id, cls] : std::vector<std::pair<std::string, std::string>>{
             {"vid_a", "Manager"}, {"biz_a", "Business"}, {"vid_fest", "Manager"}, {"Crate", "Bundle"},
             {"OneCard", "Bundle"}, {"Timewarp1h", "timewarp"}, {"Pack", "PlayfabBundle"}}) {
      Backend::CatalogItem item;
      item.ItemId = id;
      item.ItemClass = cls;
      if (id == "Crate") item.ItemImageUrl = "RareCrate";
      catalog->CatalogItems[id] = item;
    }
    // Each drop has equal Min and Max, so no count depends on chance: OneCard is 1 vid_a, Crate is
    // 2 vid_a plus 1 biz_a.
    config->ConfigBundleData["main"]["OneCard"].HardcodedDrops = {MakeDrop("vid_a", 1)};
    config->ConfigBundleData["main"]["Crate"].HardcodedDrops = {MakeDrop("vid_a", 2), MakeDrop("biz_a", 1)};
    auto* definitions = services->AddComponent<Scripts::UI::GameDefinitions>();
    for (const char* code : {"HA", "main_Soft", "SC"})
      definitions->Currencies[code] = std::make_shared<Scripts::AssetDefinitions::CurrencyDefinition>();
    auto presentation = std::make_unique<RecordingPresentation>(shown);
    // The raw pointer must be taken before the move, because Install then owns the object. It must
    // not be used after TearDown installs nullptr.
    presenter = presentation.get();
    Scripts::RewardPresentation::Install(std::move(presentation));
    // The reward cache outlives a single test, so an entry built from another test's tables could
    // be returned here unless it is emptied first.
    Rewards::ClearCache();
  }
  void TearDown() override {
    Scripts::RewardPresentation::Install(nullptr);
    Rewards::ClearCache();
    ItemsFixture::TearDown();
  }
  static Scripts::Configs::BundleCustomData::HardcodedDrop MakeDrop(const std::string& id, int count) {
    Scripts::Configs::BundleCustomData::HardcodedDrop d;
    d.Drop = id;
    d.Min = d.Max = count;
    d.Weight = 1;
    return d;
  }
  // Runs a fixed number of updates instead of looping until the queue is empty, since an open
  // window holds the queue and such a loop would never end.
  void DrainSprays() {
    for (int i = 0; i < 20; ++i) gacha->UpdateGacha();
  }

  Scripts::Catalog* catalog = nullptr;
  Gacha* gacha = nullptr;
  std::shared_ptr<Recorded> shown = std::make_shared<Recorded>();
  RecordingPresentation* presenter = nullptr;
};

TEST_F(GachaTest, OneRewardRevealsAloneAndTwoMakeANormalReveal) {
  gacha->LocalGrantBundleItemToPlayer(catalog->CatalogItems["OneCard"], 1, "test", PurchaseDisplayFlags::SingleItem());
  ASSERT_EQ(shown->Reveals.size(), 1u);
  EXPECT_TRUE(shown->Reveals[0].Single);
  EXPECT_TRUE(shown->Crates.empty());
  EXPECT_EQ(shown->Reveals[0].NewItems, (std::vector<std::string>{"vid_a"}));
  // One item plus one currency makes two rewards, so Single is false although the SingleItem flags
  // were passed. The last argument supplies the crate's picture.
  gacha->GrantItems({{"vid_a", 1}}, {{"HA", 5}}, nullptr, "test", PurchaseDisplayFlags::SingleItem(),
                    &catalog->CatalogItems["Crate"]);
  ASSERT_EQ(shown->Reveals.size(), 2u);
  EXPECT_FALSE(shown->Reveals[1].Single);
  EXPECT_EQ(shown->Crates, (std::vector<std::string>{"RareCrate"}));
  EXPECT_TRUE(gacha->AnimationInProgress);
  presenter->hide_();
  EXPECT_FALSE(gacha->AnimationInProgress) << "the reveal's hide ends the animation";
}

TEST_F(GachaTest, FalseGrantShowsAndAnnouncesButAddsNothing) {
  std::vector<std::pair<std::string, int>> added;
  // With falseGrant set, this event still reports 2 vid_a while the inventory holds none, so a
  // listener must not take it as proof of ownership.
  inventory->ItemAddedToInventory += [&](std::string id, int n) { added.emplace_back(id, n); };
  int obtained = 0;
  gacha->ItemsObtained += [&](Gacha::ItemList, std::vector<std::string>) { ++obtained; };
  PurchaseDisplayFlags flags;
  flags.falseGrant = true;
  gacha->GrantItems({{"vid_a", 2}}, {{"HA", 5}}, nullptr, "test", flags, nullptr);
  // Without this the zero balance would prove nothing, as a real deposit could still be waiting in
  // the queue.
  DrainSprays();
  EXPECT_FALSE(inventory->IsOwned("vid_a"));
  EXPECT_EQ(economy->Balance("HA"), 0);
  EXPECT_EQ(added, (std::vector<std::pair<std::string, int>>{{"vid_a", 2}}));
  EXPECT_EQ(obtained, 1);
  EXPECT_EQ(shown->Reveals.size(), 1u);
}

TEST_F(GachaTest, SoftSecondsAddToTheWorldsSoftCurrency) {
  economy->Deposit("main_Soft", 10);
  PurchaseDisplayFlags silent = PurchaseDisplayFlags::Silent();
  // SOFT counts seconds of production and main_Soft is a plain amount, and both land in main_Soft.
  // Silent flags deposit at once, so the balance is read without draining.
  gacha->GrantItems({}, {{"SOFT", 60}, {"main_Soft", 10}}, nullptr, "test", silent, nullptr);
  EXPECT_EQ(economy->Balance("main_Soft"), 10 + 10 + 375) << "the floor of 500 x 0.75, added, never replacing";
  shown->SoftPerSecond = 100;
  // 60 seconds at 100 a second is 6000, above the floor, and it is paid without the 0.75 factor:
  // 395 + 6000 = 6395.
  gacha->GrantItems({}, {{"SOFT", 60}}, nullptr, "test", silent, nullptr);
  EXPECT_EQ(economy->Balance("main_Soft"), 395 + 6000);
}

TEST_F(GachaTest, SpraysWaitForWindowsAndDepositOnceWhenTaken) {
  shown->WindowOpen = true;
  gacha->GrantItems({}, {{"HA", 7}}, nullptr, "test", PurchaseDisplayFlags::Currency(), nullptr);
  DrainSprays();
  EXPECT_EQ(economy->Balance("HA"), 0) << "waiting while a window is open";
  EXPECT_EQ(gacha->CurrencySprayQueue.size(), 1u);
  shown->WindowOpen = false;
  DrainSprays();
  EXPECT_EQ(economy->Balance("HA"), 7) << "deposited once although seven icons fly";
  EXPECT_EQ(shown->Sprays, (std::vector<std::string>{"HA"}));

  // A code without a definition is deposited without a spray.
  TestSupport::LogCapture log;
  // Of the two numbers, the 3 is the amount that reaches the balance; the 7 is only the icon
  // count.
  gacha->QueueCurrencySpray("TR", 7, 3, "test");
  DrainSprays();
  EXPECT_EQ(economy->Balance("TR"), 3);
  EXPECT_EQ(shown->Sprays.size(), 1u);
  EXPECT_TRUE(log.Contains("No currency definition for TR"));

  // Leaving the world (or pausing) deposits what is still queued; a save counts it meanwhile.
  shown->WindowOpen = true;
  // The open window blocks the normal path, so the pause alone can empty the queue. 4 + 1 gives a
  // queued 5; dropping the last entry leaves 4, and 7 + 4 = 11.
  gacha->QueueCurrencySpray("HA", 7, 4, "test");
  gacha->QueueCurrencySpray("HA", 7, 1, "test");
  EXPECT_EQ(gacha->QueuedAmount("HA"), 5);
  gacha->CurrencySprayQueue.pop_back();
  gacha->OnApplicationPause(true);
  EXPECT_EQ(economy->Balance("HA"), 11);
  EXPECT_TRUE(gacha->CurrencySprayQueue.empty());
}

TEST_F(GachaTest, InstancesSplitIntoTimeWarpsBundlesAndCards) {
  inventory->OnFetchResult({});
  auto make = [](const std::string& id, const std::string& cls, std::optional<int> uses) {
    Backend::ItemInstance i;
    i.ItemId = id;
    i.ItemClass = cls;
    i.ItemInstanceId = id + "-1";
    i.RemainingUses = uses;
    return i;
  };
  std::vector<Backend::ItemInstance> instances = {make("Timewarp1h", "timewarp", 1), make("Crate", "Bundle", {}),
                                                  make("vid_a", "Manager", 2), make("vid_a", "Manager", 3)};
  instances[1].PurchaseDate = "2026-12-26T11:28:54.1234567Z";
  std::vector<std::string> order;
  std::vector<Gacha::ItemList> grants;
  gacha->ItemsObtained += [&](Gacha::ItemList items, std::vector<std::string>) {
    order.push_back("granted");
    grants.push_back(items);
  };
  // The list is edited in place: the time warp and the crate are taken out, leaving 2 of 4
  // entries. A caller that still needs the full list must copy it first.
  gacha->LocalGrantItemInstancesToPlayer(instances, {}, "test", PurchaseDisplayFlags::Bundle(), false, nullptr);
  ASSERT_EQ(grants.size(), 1u);
  EXPECT_EQ(grants[0], (Gacha::ItemList{{"vid_a", 7}, {"biz_a", 1}})) << "2 from the crate, then 2 + 3 from the cards";
  EXPECT_EQ(inventory->PlayerInventory.size(), 1u) << "the time warp";
  EXPECT_EQ(instances.size(), 2u) << "the caller's list keeps the cards only";
  EXPECT_EQ(inventory->GetItem("vid_a")->ItemCount, 7);

  // Without a bundle, server processing ends before the grant runs.
  std::vector<Backend::ItemInstance> cards = {make("biz_a", "Business", 1)};
  // The order already holds the crate call's granted, so this call adds done and then granted.
  // Listeners can therefore run after the completion callback.
  gacha->LocalGrantItemInstancesToPlayer(cards, {}, "test", PurchaseDisplayFlags::Silent(), true,
                                         [&] { order.push_back("done"); });
  EXPECT_EQ(order, (std::vector<std::string>{"granted", "done", "granted"}));
}

TEST_F(GachaTest, ANonBundleIsItselfTheRewardAndMissingOrBackendItemsGrantNothing) {
  int events = 0;
  gacha->ItemsObtained += [&](Gacha::ItemList, std::vector<std::string>) { ++events; };
  // With no bundle to open, the item goes straight to the inventory and the result, skipping both
  // the reveal and ItemsObtained despite the SingleItem flags.
  const auto plain = gacha->LocalGrantBundleItemToPlayer(catalog->CatalogItems["vid_a"], 1, "test",
                                                         PurchaseDisplayFlags::SingleItem());
  EXPECT_EQ(plain.Items, (std::map<std::string, int32_t>{{"vid_a", 1}}));
  EXPECT_EQ(inventory->GetItem("vid_a")->ItemCount, 1);
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(shown->Reveals.empty());

  TestSupport::LogCapture log;
  for (int i = 0; i < 2; ++i)
    gacha->GrantItems({{"ghost", 1}, {"Pack", 1}}, {}, nullptr, "test", PurchaseDisplayFlags::Silent(), nullptr);
  EXPECT_EQ(log.Count("No catalog item ghost"), 1u) << "logged once";
  EXPECT_TRUE(log.Contains("Item Pack is a bundle the backend expands"));
  EXPECT_FALSE(inventory->IsOwned("ghost"));
}

TEST_F(GachaTest, GrantResultsSaturateAtTheInt32Range) {
  // 1e12 is far above 2147483647, and a plain cast from double to int32 would be undefined there.
  // Only the returned result is checked, not the balance.
  const auto result = gacha->GrantItems({}, {{"HA", 1e12}}, nullptr, "test", PurchaseDisplayFlags::Silent(), nullptr);
  EXPECT_EQ(result.Currencies.at("HA"), INT32_MAX);
}

TEST_F(GachaTest, RewardClassification) {
  using Data = Scripts::Configs::BundleCustomData;
  auto line = [](const std::string& drop) { return Data::RewardDefinition{drop, 1, 1}; };
  auto add = [&](const std::string& id, std::vector<Data::RewardDefinition> lines, int hardcoded) {
    Backend::CatalogItem item;
    item.ItemId = id;
    item.ItemClass = "Bundle";
    catalog->CatalogItems[id] = item;
    Data d;
    d.Rewards = std::move(lines);
    for (int i = 0; i < hardcoded; ++i) d.HardcodedDrops.push_back(MakeDrop("vid_a", 3));
    config->ConfigBundleData["main"][id] = d;
  };
  add("OnlyCash", {line("HA")}, 0);
  add("OnlyCards", {line("CommonCards")}, 0);
  // Hardcoded drops outrank reward lines: two lines with one drop classify as one item, and it
  // takes two drops to make a Bundle.
  add("TwoLinesOneDrop", {line("HA"), line("Cards")}, 1);
  add("TwoLinesTwoDrops", {line("HA"), line("Cards")}, 2);
  Backend::CatalogItem nothing;
  nothing.ItemId = "nothing";
  nothing.ItemClass = "Manager";
  catalog->CatalogItems["nothing"] = nothing;
  struct Case {
    const char* id;
    RewardType type;
  };
  for (const Case& c : {Case{"vid_a", RewardType::SingleItem}, Case{"nothing", RewardType::Nothing},
                        Case{"OnlyCash", RewardType::VC}, Case{"OnlyCards", RewardType::SingleItem},
                        Case{"TwoLinesOneDrop", RewardType::SingleItem}, Case{"TwoLinesTwoDrops", RewardType::Bundle}})
    EXPECT_EQ(Rewards::GetRewards(c.id)->Type, c.type) << c.id;
  EXPECT_EQ(Rewards::GetRewards("OnlyCash"), Rewards::GetRewards("OnlyCash")) << "the same cached object";

  TestSupport::LogCapture log;
  Rewards::GetRewards("unknown");
  Rewards::GetRewards("unknown");
  EXPECT_EQ(log.Count("not a drop table nor an item. Id: unknown"), 2u) << "never cached";

  const auto one = Rewards::GetRewards("TwoLinesOneDrop")->IsOneItem();
  EXPECT_TRUE(one.IsOne);
  EXPECT_EQ(one.Count, 3);
  ASSERT_NE(one.Item, nullptr);
  EXPECT_EQ(one.Item->ItemId, "vid_a");
  // With Min 3 and Max 4 the amount is not known before the draw, so a single drop no longer
  // counts as one item.
  config->ConfigBundleData["main"]["Range"].HardcodedDrops = {MakeDrop("vid_a", 3)};
  config->ConfigBundleData["main"]["Range"].HardcodedDrops[0].Max = 4;
  catalog->CatalogItems["Range"] = catalog->CatalogItems["OnlyCash"];
  EXPECT_FALSE(Rewards::GetRewards("Range")->IsOneItem().IsOne);

  // The cache does not survive a reload of the configuration it came from.
  Rewards::ClearCache();
  // With its lines gone, OnlyCash falls back to being an item in its own right. A cached result
  // would still say VC, so ClearCache has to follow every configuration reload.
  config->ConfigBundleData["main"].erase("OnlyCash");
  EXPECT_EQ(Rewards::GetRewards("OnlyCash")->Type, RewardType::SingleItem);
}

}  // namespace

namespace {

TEST_F(GachaTest, TheDevelopersTimingOpensTheShopCrateAFrameLaterAndGrantsNothing) {
  Backend::CatalogItem crate;
  crate.ItemId = Gacha::TimingCrateId;
  crate.ItemClass = "Bundle";
  catalog->CatalogItems[crate.ItemId] = crate;
  config->ConfigBundleData["main"][crate.ItemId].HardcodedDrops = {MakeDrop("vid_a", 3)};
  TestSupport::LogCapture log;
  // If the routine timed the crate at once, the log line would already be there when StartRoutine
  // returns.
  gacha->StartRoutine(gacha->localGrantTest());
  EXPECT_EQ(log.Count("Execution Time: "), 0u) << "it waits a frame first";
  Frames(2);
  EXPECT_EQ(log.Count("Execution Time: "), 1u);
  EXPECT_FALSE(inventory->IsOwned("vid_a")) << "a draw the server did not grant is never added";
  EXPECT_TRUE(shown->Reveals.empty());
}

TEST_F(GachaTest, TheDevelopersTimingWithoutTheShopCrateSaysSoAndTimesNothing) {
  TestSupport::LogCapture log;
  gacha->StartRoutine(gacha->localGrantTest());
  // The frames run here too, so the zero count means the timing never happens, not that it is
  // still waiting.
  Frames(2);
  EXPECT_EQ(log.Count(std::string("No catalog item ") + Gacha::TimingCrateId), 1u);
  EXPECT_EQ(log.Count("Execution Time: "), 0u);
}

}  // namespace
