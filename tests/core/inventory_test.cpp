// The inventory: the fetch reply, local additions and the owned-set rules.
#include "tests/core/items_fixture.h"

namespace {

using Scripts::FetchInventoryResult;

class InventoryTest : public CoreTests::ItemsFixture {};

TEST_F(InventoryTest, FetchBuildsTheThreeListsAndMergesDuplicateStacks) {
  TestSupport::LogCapture log;
  // Starting balances that differ from the reply make replacing, adding and keeping
  // distinguishable: HA would be 73 if the reply were added.
  economy->SetBalance("HA", 3);
  economy->SetBalance("FC", 1);
  economy->Deposit("main_Soft", 500);
  FetchInventoryResult reply;
  reply.Currencies = {{"HA", 70}, {"TR", 2}, {"main_Soft", 1}, {"SOFT", 9}};
  // The entries differ in what decides their place. biz_a carries the helper's default class
  // "Manager" yet must land in the business list, so the class string alone does not choose the
  // list. RareCrate goes to the pending bundles, while the time warp and the unknown id stay in
  // the raw list only.
  reply.Inventory = {Backend("vid_a", 4, std::map<std::string, std::string>{{"Rank", "2"}}),
                     Backend("vid_a", std::nullopt, std::map<std::string, std::string>{{"Rank", "1"}}),
                     Backend("biz_a"),
                     Backend("hat", 1, std::nullopt, "Gear"),
                     Backend("vid_fest", 2),
                     Backend("RareCrate", std::nullopt, std::nullopt, "Bundle"),
                     Backend("Timewarp1h", 1, std::nullopt, "timewarp"),
                     Backend("unknown_thing"),
                     Backend("vid_zero", 0)};
  int updates = 0;
  inventory->InventoryUpdated += [&] { ++updates; };
  inventory->OnFetchResult(reply);
  EXPECT_TRUE(inventory->InventoryReady);
  // One event covers the whole reply, however many entries it holds.
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(economy->Balance("HA"), 70) << "replaced, not added";
  EXPECT_EQ(economy->Balance("TR"), 2) << "a new entry";
  EXPECT_EQ(economy->Balance("FC"), 1) << "omitted: kept";
  EXPECT_EQ(economy->Balance("main_Soft"), 500) << "the world's soft currency is the device's";
  ASSERT_EQ(inventory->PlayerManagerInventory.size(), 2u) << "vid_a once, and the festival vidling";
  const Scripts::ItemInstance* a = inventory->GetItem("vid_a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ItemCount, 5) << "4 + 1 from the second stack, never counted twice";
  // The second stack's rank 1 does not replace the 2 already read.
  EXPECT_EQ(a->Rank, 2);
  EXPECT_TRUE(log.Contains("Merged a second item instance of vid_a"));
  EXPECT_EQ(inventory->PlayerBusinessInventory.size(), 1u);
  EXPECT_EQ(inventory->PlayerGearInventory.size(), 1u);
  EXPECT_EQ(inventory->PlayerInventory.size(), reply.Inventory.size()) << "the raw list keeps everything";
  ASSERT_EQ(inventory->PendingBundles().size(), 1u);
  EXPECT_EQ(inventory->PendingBundles()[0].ItemId, "RareCrate");
  EXPECT_EQ(inventory->getAllItems(), (std::set<std::string>{"vid_a", "vid_fest", "biz_a", "hat"}))
      << "every world's cards count as owned";
  EXPECT_FALSE(inventory->IsOwned("vid_zero")) << "no remaining uses: not owned";
  EXPECT_FALSE(inventory->IsOwned("RareCrate"));
}

TEST_F(InventoryTest, AFetchedRankOutsideTheItemsRankCostsIsRefused) {
  // vid_a has three rank costs: ranks 0 to 3.
  const struct {
    // The case order matters: "4" follows an accepted "1" and must give 0, which shows that a new
    // reply rebuilds the instance and does not carry the old rank over.
    const char* Stored;
    int32_t Rank;
  } cases[] = {{"3", 3}, {"1", 1}, {"4", 0}, {"99", 0}, {"-1", 0}, {"2147483647", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    // A fresh capture for each case keeps a refusal logged earlier from satisfying the check of a
    // later one.
    TestSupport::LogCapture log;
    FetchInventoryResult reply;
    reply.Inventory = {Backend("vid_a", 4, std::map<std::string, std::string>{{"Rank", c.Stored}})};
    inventory->OnFetchResult(reply);
    const Scripts::ItemInstance* a = inventory->GetItem("vid_a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Rank, c.Rank);
    // Rank 0 doubles as the mark of a refused value here, which works because no accepted case in
    // the table stores 0.
    EXPECT_EQ(log.Contains("Refused custom data Rank"), c.Rank == 0) << "a refused rank is said";
  }
}

TEST_F(InventoryTest, AddLocalItemsTablesWorldCheckAndOrder) {
  TestSupport::LogCapture log;
  // The result lists the ids that were not owned before, not everything that was added. The second
  // call therefore returns nothing, although it raises the count from 2 to 3.
  EXPECT_EQ(inventory->AddLocalItems(std::map<std::string, int32_t>{{"vid_a", 2}}, false),
            (std::vector<std::string>{"vid_a"}));
  const auto* a = inventory->GetItem("vid_a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ItemCount, 2);
  EXPECT_EQ(a->Rank, 0);
  EXPECT_TRUE(inventory->AddLocalItems(std::map<std::string, int32_t>{{"vid_a", 1}}, false).empty());
  EXPECT_EQ(inventory->GetItem("vid_a")->ItemCount, 3);
  EXPECT_TRUE(inventory->PlayerGearInventory.empty()) << "a gear id that is also a vidling is a vidling";

  // vid_fest belongs to the festival world while main is active, so it is logged and left out of
  // the result.
  EXPECT_TRUE(inventory->AddLocalItems(std::map<std::string, int32_t>{{"vid_fest", 1}}, false).empty());
  EXPECT_TRUE(log.Contains("Config does not match world for item vid_fest!"));
  EXPECT_FALSE(inventory->IsOwned("vid_fest"));
  EXPECT_EQ(inventory->getAllItems().count("vid_fest"), 1u) << "kept out of the lists, but owned for openings";
  // The pair list keeps the caller's order. A map would be walked by key and give biz_a before
  // hat, so this overload is what makes the order observable.
  EXPECT_EQ(inventory->AddLocalItems(std::vector<std::pair<std::string, int32_t>>{{"hat", 1}, {"biz_a", 1}}, false),
            (std::vector<std::string>{"hat", "biz_a"}))
      << "gear has no world check; ids in the order added";
  inventory->AddLocalItems(std::map<std::string, int32_t>{{"nothing_like_it", 1}}, false);
  EXPECT_TRUE(log.Contains("Could not find definition for item nothing_like_it"));
  // The stack already holds 3, so a plain 32-bit sum would overflow; the count stops at INT32_MAX.
  inventory->AddLocalItems(std::map<std::string, int32_t>{{"vid_a", INT32_MAX}}, false);
  EXPECT_EQ(inventory->GetItem("vid_a")->ItemCount, INT32_MAX) << "saturates, never wraps";
}

TEST_F(InventoryTest, CreateItemInstanceCountsAndCustomData) {
  // A missing number of uses means one item, which differs from an explicit 0.
  EXPECT_EQ(Scripts::Inventory::CreateItemInstance(Backend("vid_a"))->ItemCount, 1);
  // Count() leaves out the first card, which is the item itself: 4 held give 3 to spend on ranks.
  EXPECT_EQ(Scripts::Inventory::CreateItemInstance(Backend("vid_a", 4))->Count(), 3);
  // The uses sent by the backend win over an ItemCount in the custom data, so 9 is ignored.
  auto overwritten = Scripts::Inventory::CreateItemInstance(
      Backend("vid_a", 2, std::map<std::string, std::string>{{"ItemCount", "9"}}));
  EXPECT_EQ(overwritten->ItemCount, 2);
  auto bundle = Backend("vid_a");
  // An entry that has bundle contents yields no instance, even though its id is a known vidling.
  bundle.BundleContents = std::vector<std::string>{"x"};
  EXPECT_FALSE(Scripts::Inventory::CreateItemInstance(bundle));
}

}  // namespace
