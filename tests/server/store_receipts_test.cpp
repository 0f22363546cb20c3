// Real-money receipts on the server: a signed receipt grants once ever, a
// repeat gets the first reply, forged and foreign receipts grant nothing, and
// a subscription turns the read-only VIP flag on until its period ends.
#include <thread>

#include "services/store/store_receipt.h"
#include "tests/server/server_fixture.h"

namespace ServerTests {
namespace {

using Services::StoreReceipt;

// Signs receipts with the default store secret and redeems them over the client call, then checks
// the effect in two places: rows counted directly in the server's database, and the VIP flag as
// the client reads it. Receipts are told apart by a 32-character transaction id, so each test
// picks its own letters or digits. The clock offset is part of the time used for signing, which
// keeps receipts in step with the server when a test moves its clock.
class StoreReceiptsTest : public ServerFixture {
 protected:
  void SetUp() override {
    Server::ServerSettings s = Settings();
    s.ConfigFolder = std::string(VIDHOUSE_TEST_SOURCE_DIR) + "/content/config";
    // Several workers let the twenty racing copies be handled at the same time, not one after
    // another.
    s.WorkerThreads = 8;
    ASSERT_TRUE(server.Start(s, {}));
  }
  int64_t NowSeconds() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() + clockOffsetMs->load() / 1000;
  }
  // Two receipts made with the default transaction are the same purchase to the server, so a test
  // that needs separate ones must pass its own ids. A zero expires is used for products without a
  // period.
  std::string Receipt(const std::string& player, const std::string& product, int64_t purchased,
                      int64_t expires = 0, std::string transaction = std::string(32, 'a'),
                      std::string_view secret = Services::kDefaultStoreSecret) {
    auto text = Services::SignStoreReceipt(secret, StoreReceipt{transaction, product, player, purchased, expires});
    EXPECT_TRUE(text);
    // If signing failed, the check above has recorded it, and the empty text lets the test go on
    // without reading a missing value.
    return text.value_or("");
  }
  Reply Redeem(const std::string& receipt, const std::string& store, const std::string& ticket) {
    return Client("RedeemStoreReceipt", Json{{"Receipt", receipt}, {"StoreId", store}}, ticket);
  }
  int64_t Instances(const std::string& player, const std::string& item) {
    // Starts at -1 so that a query that gave no row cannot pass for a count of zero.
    int64_t n = -1;
    EXPECT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto st = db.Prepare("SELECT COUNT(*) FROM inventory_items WHERE player_id = ?1 AND item_id = ?2");
      st.Bind(1, player).Bind(2, item);
      if (st.Step()) n = st.Int(0);
      return true;
    }));
    return n;
  }
  std::string VipFlag(const std::string& ticket) {
    Reply r = Client("GetUserReadOnlyData", Json{{"Keys", {"HasVIPSubscription"}}}, ticket);
    const Json& data = r.Body["data"]["Data"];
    // "absent" keeps a flag that was never written apart from one that is "false" because its
    // period ended.
    return data.contains("HasVIPSubscription") ? data["HasVIPSubscription"]["Value"].get<std::string>() : "absent";
  }
};

TEST_F(StoreReceiptsTest, AReceiptGrantsItsBundleOnceAndARepeatGetsTheFirstReply) {
  auto [player, ticket] = LoginDevice("store-buyer");
  const std::string receipt = Receipt(player, "HA100", NowSeconds());
  Reply first = Redeem(receipt, "HardCurrency", ticket);
  ASSERT_EQ(first.Status, 200) << first.Body.dump();
  ASSERT_EQ(first.Body["data"]["Items"].size(), 1u);
  EXPECT_EQ(first.Body["data"]["Items"][0]["ItemId"], "HA100");
  Reply again = Redeem(receipt, "HardCurrency", ticket);
  ASSERT_EQ(again.Status, 200) << again.Body.dump();
  // The whole data part is compared, so the repeat must return the first grant's details and not
  // just another success.
  EXPECT_EQ(again.Body["data"], first.Body["data"]);
  EXPECT_EQ(Instances(player, "HA100"), 1);
}

TEST_F(StoreReceiptsTest, TwentyCopiesAtOnceGrantOnce) {
  auto [player, ticket] = LoginDevice("store-racer");
  const std::string receipt = Receipt(player, "HA550", NowSeconds(), 0, std::string(32, 'b'));
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 20; ++i)
    threads.emplace_back([&, t = ticket] {
      if (Redeem(receipt, "HardCurrency", t).Status == 200) ++ok;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 20);  // every copy hears the one answer
  EXPECT_EQ(Instances(player, "HA550"), 1);
}

TEST_F(StoreReceiptsTest, ForgedForeignAndStaleReceiptsGrantNothing) {
  auto [player, ticket] = LoginDevice("store-forger");
  auto [other, otherTicket] = LoginDevice("store-other");
  const int64_t now = NowSeconds();
  // Uses up transaction 'c' for the other player; a case below presents the same id in this
  // player's name.
  ASSERT_EQ(Redeem(Receipt(other, "HA100", now, 0, std::string(32, 'c')), "HardCurrency", otherTicket).Status, 200);
  std::string tampered = Receipt(player, "HA100", now, 0, std::string(32, 'd'));
  // Changes the product inside the signed text and leaves the signature as it was, so the two no
  // longer match.
  tampered.replace(tampered.find("HA100"), 5, "HA1200");
  struct Case {
    const char* what;
    std::string receipt;
    std::string store;
  };
  // Apart from 'c', the signed cases use unused transaction ids, so none is refused as a repeat.
  // The subscription was bought 30 days ago, a day less than the "too old" case, and ended 60
  // seconds ago: its end is the reason under test.
  const Case cases[] = {
      {"another player's receipt", Receipt(other, "HA100", now, 0, std::string(32, 'e')), "HardCurrency"},
      {"a transaction another player redeemed", Receipt(player, "HA100", now, 0, std::string(32, 'c')), "HardCurrency"},
      {"signed with another secret", Receipt(player, "HA100", now, 0, std::string(32, 'f'), "guess"), "HardCurrency"},
      {"tampered after signing", tampered, "HardCurrency"},
      {"not text at all", "HA100", "HardCurrency"},
      {"an item that is not real-money", Receipt(player, "RareCrate", now, 0, std::string(32, '1')), "MainStore"},
      {"a real-money item of another store", Receipt(player, "HA100", now, 0, std::string(32, '2')), "MainStore"},
      {"an unknown store", Receipt(player, "HA100", now, 0, std::string(32, '3')), "NoSuchStore"},
      {"too old", Receipt(player, "HA100", now - 31 * 86400, 0, std::string(32, '4')), "HardCurrency"},
      {"from the future", Receipt(player, "HA100", now + 3600, 0, std::string(32, '5')), "HardCurrency"},
      {"an expired subscription", Receipt(player, "VIPSubscription", now - 40 * 86400 + 10 * 86400, now - 60,
                                          std::string(32, '6')),
       "Subscription Store"},
  };
  for (const Case& c : cases) {
    Reply r = Redeem(c.receipt, c.store, ticket);
    EXPECT_EQ(r.Status, 400) << c.what << ": " << r.Body.dump();
    EXPECT_FALSE(r.Body.value("errorMessage", "").empty()) << c.what;
  }
  // A receipt that is good in itself but sent without a ticket fails on the login with 401, before
  // it counts as a bad receipt.
  EXPECT_EQ(Redeem(Receipt(player, "HA100", now, 0, std::string(32, '7')), "HardCurrency", "").Status, 401);
  // HA1200 is what the tampered receipt asked for, and RareCrate the item not sold for real money.
  for (const char* item : {"HA100", "HA1200", "RareCrate"}) EXPECT_EQ(Instances(player, item), 0) << item;
  EXPECT_EQ(VipFlag(ticket), "absent");
}

TEST_F(StoreReceiptsTest, ASubscriptionTurnsVipOnUntilItsPeriodEnds) {
  auto [player, ticket] = LoginDevice("store-vip");
  const int64_t now = NowSeconds();
  Reply r = Redeem(Receipt(player, "VIPSubscription", now, now + 30 * 86400, std::string(32, '8')),
                   "Subscription Store", ticket);
  ASSERT_EQ(r.Status, 200) << r.Body.dump();
  // A subscription puts no item in the reply; its effect is the flag read next.
  EXPECT_TRUE(r.Body["data"]["Items"].empty());
  EXPECT_EQ(VipFlag(ticket), "true");
  // 31 days, one past the period. LL keeps the product in 64 bits: 2,678,400,000 milliseconds
  // would overflow a 32-bit int.
  clockOffsetMs->store(31LL * 86400 * 1000);
  auto [again, ticket2] = LoginDevice("store-vip");  // a fresh ticket on the later clock
  EXPECT_EQ(VipFlag(ticket2), "false");
}

}  // namespace
}  // namespace ServerTests
