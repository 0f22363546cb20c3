// The platform store stand-in: products from its table, answers on a later
// frame, signed receipts, unfinished purchases delivered again after a
// restart, and restore.
#include <gtest/gtest.h>

#include "services/store/platform_store.h"
#include "tests/support/test_support.h"

namespace {

using namespace Services;

// One product of each kind, since the kind decides what can be owned, restored or expire.
// PriceMicros is the price times 1,000,000, so $0.99 is 990000.
constexpr const char* kProducts = R"([
  {"ProductId": "HA100", "PriceText": "$0.99", "PriceMicros": 990000, "CurrencyCode": "USD", "Kind": "Consumable"},
  {"ProductId": "NoAds", "PriceText": "$2.99", "PriceMicros": 2990000, "CurrencyCode": "USD", "Kind": "NonConsumable"},
  {"ProductId": "VIPMonth", "PriceText": "$4.99", "PriceMicros": 4990000, "CurrencyCode": "USD",
   "Kind": "Subscription", "SubscriptionDays": 30}
])";

// The folder, the clock and the collected answers belong to the fixture and outlast a reopened
// store, which lets a second OpenStore stand for a restart of the game.
class PlatformStoreTest : public ::testing::Test {
 protected:
  void OpenStore() {
    std::string error;
    auto products = ReadStoreProducts(kProducts, error);
    ASSERT_TRUE(products) << error;
    // A fresh store drops everything held in memory, so whatever comes back after a second call
    // was read from store.json. The clock and the handler are lost as well and are set again
    // before Open.
    store = LocalPlatformStore{};
    store.Now = [this] { return now; };
    store.SetPurchaseHandler([this](const StorePurchase& p) { answers.push_back(p); });
    store.Open(std::move(*products), dir.Path() / "store.json");
  }
  // Runs frames until the store has answered, at most a few.
  void Frames(int n = 2) {
    for (int i = 0; i < n; ++i) store.Update();
  }

  TestSupport::TempDir dir;
  LocalPlatformStore store;
  std::vector<StorePurchase> answers;
  int64_t now = 1'800'000'000;
};

TEST_F(PlatformStoreTest, APurchaseAnswersOnALaterFrameWithAReceiptForThePlayer) {
  OpenStore();
  // No outcome is set here, so the test relies on a new store answering Purchased without waiting
  // for a choice.
  ASSERT_TRUE(store.Purchase("HA100", "player-1"));
  EXPECT_FALSE(store.Purchase("HA100", "player-1"));  // one at a time
  EXPECT_FALSE(store.Purchase("Unknown", "player-1"));
  store.Update();
  EXPECT_TRUE(answers.empty());  // never in the frame the purchase started
  store.Update();
  // Exactly one answer also shows that the two refused calls reported through their return value
  // alone.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].Outcome, PurchaseOutcome::Purchased);
  // Ties the receipt to this player, product and transaction, so that one player's receipt cannot
  // serve another.
  auto receipt = VerifyStoreReceipt(kDefaultStoreSecret, answers[0].Receipt);
  ASSERT_TRUE(receipt);
  EXPECT_EQ(receipt->PlayerId, "player-1");
  EXPECT_EQ(receipt->ProductId, "HA100");
  EXPECT_EQ(receipt->TransactionId, answers[0].TransactionId);
  // Zero stands for no expiry; a consumable does not run out.
  EXPECT_EQ(receipt->ExpiresUnixSeconds, 0);
  EXPECT_FALSE(VerifyStoreReceipt("another secret", answers[0].Receipt));
}

TEST_F(PlatformStoreTest, EveryOutcomeOfTheKnobAndTheSheet) {
  OpenStore();
  for (PurchaseOutcome outcome : {PurchaseOutcome::Cancelled, PurchaseOutcome::Failed}) {
    store.NextOutcome = outcome;
    ASSERT_TRUE(store.Purchase("HA100", "p"));
    Frames();
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.back().Outcome, outcome);
    EXPECT_TRUE(answers.back().Receipt.empty());
  }
  // Cancelled and failed purchases leave nothing to deliver again after a restart.
  EXPECT_EQ(store.UnfinishedCount(), 0u);

  store.NextOutcome.reset();  // a window's sheet answers
  ASSERT_TRUE(store.Purchase("NoAds", "p"));
  // Five frames are well past the two that were enough above, so the purchase is really held until
  // Choose is called.
  Frames(5);
  EXPECT_TRUE(store.AwaitingChoice());
  EXPECT_EQ(store.AwaitingProduct(), "NoAds");
  store.Choose(true);
  Frames(1);
  EXPECT_EQ(answers.back().Outcome, PurchaseOutcome::Purchased);

  ASSERT_TRUE(store.Purchase("NoAds", "p"));
  store.Choose(true);
  Frames(1);
  // NoAds is a non-consumable bought just above, so agreeing to buy it again reports ownership
  // instead of a second purchase.
  EXPECT_EQ(answers.back().Outcome, PurchaseOutcome::AlreadyOwned);

  store.NextOutcome = PurchaseOutcome::Pending;
  ASSERT_TRUE(store.Purchase("HA100", "p"));
  Frames();
  ASSERT_EQ(answers.back().Outcome, PurchaseOutcome::Pending);
  EXPECT_TRUE(answers.back().Receipt.empty());
  // A pending purchase has a transaction id but no receipt. The id is what ResolvePending needs,
  // and the final answer carries the same one together with the receipt.
  const std::string pending = answers.back().TransactionId;
  store.ResolvePending(pending, true);
  Frames(1);
  EXPECT_EQ(answers.back().Outcome, PurchaseOutcome::Purchased);
  EXPECT_EQ(answers.back().TransactionId, pending);
  EXPECT_FALSE(answers.back().Receipt.empty());
}

TEST_F(PlatformStoreTest, UnfinishedPurchasesComeBackAfterARestartUntilFinished) {
  OpenStore();
  ASSERT_TRUE(store.Purchase("HA100", "p"));
  Frames();
  ASSERT_EQ(answers.size(), 1u);
  // Copied, because clear() below destroys the element.
  const StorePurchase first = answers[0];

  answers.clear();
  OpenStore();  // the game quit before its server answered
  // An unfinished purchase comes back on the first frame, while a new one takes two.
  Frames(1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].TransactionId, first.TransactionId);
  EXPECT_EQ(answers[0].Receipt, first.Receipt);

  // Finishing has to reach store.json as well, since the store opened next knows just what the
  // file tells it.
  store.FinishTransaction(first.TransactionId);
  answers.clear();
  OpenStore();
  Frames(1);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(store.UnfinishedCount(), 0u);
}

TEST_F(PlatformStoreTest, RestoreAnswersNonConsumablesAndLiveSubscriptionsOfThePlayer) {
  OpenStore();
  for (const char* product : {"HA100", "NoAds", "VIPMonth"}) {
    ASSERT_TRUE(store.Purchase(product, "p"));
    Frames();
    // Each purchase is finished first, so what Restore returns comes from ownership and not from
    // unfinished deliveries.
    store.FinishTransaction(answers.back().TransactionId);
  }
  auto ids = [](const std::vector<StorePurchase>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.ProductId);
    return out;
  };
  // HA100 is missing because a consumable is used up. The comparison covers the order too, which
  // the index 1 below relies on.
  EXPECT_EQ(ids(store.Restore("p", now)), (std::vector<std::string>{"NoAds", "VIPMonth"}));
  // 31 days of 86,400 seconds is one day past the 30-day subscription, so VIPMonth drops out.
  EXPECT_EQ(ids(store.Restore("p", now + 31 * 86400)), (std::vector<std::string>{"NoAds"}));
  EXPECT_TRUE(store.Restore("someone-else", now).empty());
  auto vip = VerifyStoreReceipt(kDefaultStoreSecret, store.Restore("p", now)[1].Receipt);
  ASSERT_TRUE(vip);
  // 30 * 86,400 is 2,592,000 seconds after the purchase, or 1,802,592,000.
  EXPECT_EQ(vip->ExpiresUnixSeconds, now + 30 * 86400);
}

TEST(StoreReceiptTest, OnlyAWellFormedSignedReceiptVerifies) {
  // The transaction id is 32 characters long; the end of the test shows that a short one cannot be
  // signed.
  StoreReceipt r{std::string(32, 'a'), "HA100", "player_1", 1'800'000'000, 0};
  auto text = SignStoreReceipt("s", r);
  ASSERT_TRUE(text);
  EXPECT_TRUE(VerifyStoreReceipt("s", *text));
  std::string tampered = *text;
  // HA999 is as long as HA100, so the receipt stays well formed and just the signature can give
  // the change away.
  tampered.replace(tampered.find("HA100"), 5, "HA999");
  // In order: a changed product, a cut signature, the bare prefix, empty text, an extra field and
  // another prefix on otherwise valid text.
  const std::vector<std::string> refused = {
      tampered, text->substr(0, text->size() - 1), "rcp1", "", *text + ".x", "rcp2" + text->substr(4)};
  for (const auto& t : refused) EXPECT_FALSE(VerifyStoreReceipt("s", t)) << t;
  // The dot separates the fields of a receipt, so a product id must not contain one.
  r.ProductId = "bad.id";
  EXPECT_FALSE(SignStoreReceipt("s", r));
  // Put back so that the transaction id is the one bad field in the last check.
  r.ProductId = "HA100";
  r.TransactionId = "short";
  EXPECT_FALSE(SignStoreReceipt("s", r));
}

TEST(StoreProductsTest, AMalformedRowIsAClearError) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{}", "not a JSON list"},
      {R"([{"ProductId": "A"}])", "needs ProductId, PriceText, CurrencyCode and Kind"},
      {R"([{"ProductId":"A","PriceText":"1","CurrencyCode":"USD","Kind":"Consumable","PriceMicros":0}])",
       "positive whole PriceMicros"},
      {R"([{"ProductId":"A","PriceText":"1","CurrencyCode":"USD","Kind":"Gift","PriceMicros":1}])", "unknown kind"},
      {R"([{"ProductId":"A","PriceText":"1","CurrencyCode":"USD","Kind":"Subscription","PriceMicros":1}])",
       "SubscriptionDays"},
  };
  for (const auto& [table, expected] : cases) {
    std::string error;
    EXPECT_FALSE(ReadStoreProducts(table, error)) << table;
    // Looks for a part of the message, so its wording around that part may change.
    EXPECT_NE(error.find(expected), std::string::npos) << error;
  }
}

}  // namespace
