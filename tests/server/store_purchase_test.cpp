// Purchases from a store: real money never spent from a balance, and each
// entry's world, prestige, end and one-time terms checked against the
// server's own records and clock, whatever the request states.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "tests/server/items_fixture.h"

namespace ServerTests {
namespace {

// Runs purchases against a real server whose content is a copy of the sample files plus an
// "Offers" store written at setup. A test logs in, may top up balances or set prestige through
// test-only calls, buys with Buy, and then reads balances and inventory back, so a refusal is
// shown to have taken nothing. Offers are dated from the host's clock at setup, and a test ends
// them by moving the server's clock through clockOffsetMs.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// The host's clock without the fixture's offset. SetUp reads it once, so a later change of
// clockOffsetMs moves the server past the dates already written.
int64_t NowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

class StorePurchaseTest : public ItemsServerFixture {
 protected:
  // In seconds. It serves both as the distance to a fixed end date and as the length of an offer
  // that runs on the player's own time.
  static constexpr int64_t kOfferLength = 3600;

  // The sample configuration and catalog beside an "Offers" store whose
  // entries each carry one term.
  void SetUp() override {
    const auto source = std::filesystem::path(VIDHOUSE_TEST_SOURCE_DIR) / "content";
    const auto root = dir.Path() / "content";
    std::filesystem::create_directories(root);
    // Copied so that Offers.json can be added without touching the source tree. The catalog and
    // stores folders keep their place beside config.
    std::filesystem::copy(source / "config", root / "config", std::filesystem::copy_options::recursive);
    std::filesystem::copy(source / "catalog", root / "catalog", std::filesystem::copy_options::recursive);
    std::filesystem::copy(source / "stores", root / "stores", std::filesystem::copy_options::recursive);
    const int64_t now = NowSeconds();
    // Braces are doubled because fmt::format reads single ones as placeholders; only ended, ends
    // and length are filled in. Most entries cost 1 HA and carry a single term, so a refusal can
    // be traced to that term and not to the price.
    Write(root / "stores" / "Offers.json", fmt::format(R"({{"StoreId": "Offers", "Store": [
      {{"ItemId": "Nothing", "VirtualCurrencyPrices": {{"HA": 1}}}},
      {{"ItemId": "RareCrate", "VirtualCurrencyPrices": {{"RM": 5}}}},
      {{"ItemId": "HA100", "VirtualCurrencyPrices": {{"HA": 1}}}},
      {{"ItemId": "EpicCrate", "VirtualCurrencyPrices": {{"HA": 1}}, "CustomData": {{"World": "festival"}}}},
      {{"ItemId": "LegendaryCrate", "VirtualCurrencyPrices": {{"HA": 1}}, "CustomData": {{"Prestige": 1}}}},
      {{"ItemId": "Timewarp1h", "VirtualCurrencyPrices": {{"HA": 1}}, "CustomData": {{"Expiration": {ended}}}}},
      {{"ItemId": "Timewarp4h", "VirtualCurrencyPrices": {{"HA": 1}}, "CustomData": {{"Expiration": {ends}}}}},
      {{"ItemId": "Timewarp24h", "VirtualCurrencyPrices": {{"HA": 1}},
        "CustomData": {{"Expiration": {length}, "DoesExpirePlayerTime": true}}}},
      {{"ItemId": "SC50", "VirtualCurrencyPrices": {{"HA": 1}}, "CustomData": {{"Prestige": "0"}}}},
      {{"ItemId": "SC300", "VirtualCurrencyPrices": {{"HA": 10}}, "CustomData": {{"OneTime": true, "SaleId": "Starter"}}}}
    ], "MarketingData": {{"DisplayName": "Offers"}}}})",
                                                       fmt::arg("ended", now - 10), fmt::arg("ends", now + kOfferLength),
                                                       fmt::arg("length", kOfferLength)));
    auto settings = Settings();
    settings.ConfigFolder = (root / "config").string();
    std::vector<std::unique_ptr<Server::ServerModule>> extra;
    extra.push_back(std::make_unique<TestGrantModule>());
    ASSERT_TRUE(server.Start(settings, std::move(extra)));
  }

  // On top of the starting balances, so that those are not deposited later.
  void Give(const std::string& ticket, const std::string& currency, int64_t amount) {
    Fetch(ticket);
    auto r = Call("TestGive", ticket, Json{{"Currency", currency}, {"Amount", amount}});
    ASSERT_TRUE(r.Body.value("Success", false)) << r.Body.dump();
  }
  int64_t BalanceOf(const std::string& ticket, const std::string& code) {
    // The typed zero makes the result an int64_t, and a currency missing from the reply counts as
    // 0.
    return Fetch(ticket)["Currencies"].value(code, int64_t{0});
  }
  Reply Buy(const std::string& ticket, const std::string& itemId, const std::string& currency, int price,
            Json extra = Json::object()) {
    Json body{{"ItemId", itemId}, {"VirtualCurrency", currency}, {"Price", price}, {"StoreId", "Offers"}};
    // Merged last, so a case can add a world or a false claim, and a field of the same name would
    // replace the one above.
    body.update(extra);
    return Client("PurchaseItem", body, ticket);
  }
};

TEST_F(StorePurchaseTest, RealMoneyIsNeverSpentFromABalance) {
  const auto [player, ticket] = LoginDevice("rich");
  // Far more than the dearest case, 999, so a refusal cannot come from a short balance.
  Give(ticket, "RM", 100000);
  Give(ticket, "HA", 1000);
  const int64_t ha = BalanceOf(ticket, "HA");
  struct Case {
    const char* name;
    Json body;
  };
  // Either side alone is enough for a refusal: RareCrate is an ordinary item but priced in RM,
  // while HA100 is a real-money item that the store offers for HA. The last case names no store
  // and so is priced by the catalog.
  const Case cases[] = {
      {"an ordinary item priced in RM",
       Json{{"ItemId", "RareCrate"}, {"VirtualCurrency", "RM"}, {"Price", 5}, {"StoreId", "Offers"}}},
      {"an IAP item priced in HA",
       Json{{"ItemId", "HA100"}, {"VirtualCurrency", "HA"}, {"Price", 1}, {"StoreId", "Offers"}}},
      {"an IAP item of the main store",
       Json{{"ItemId", "StarterPack"}, {"VirtualCurrency", "RM"}, {"Price", 199}, {"StoreId", "MainStore"}}},
      {"an IAP item at its catalog price", Json{{"ItemId", "HA1200"}, {"VirtualCurrency", "RM"}, {"Price", 999}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = Client("PurchaseItem", c.body, ticket);
    EXPECT_EQ(r.Status, 400) << r.Body.dump();
    EXPECT_EQ(r.Body["error"], "RealMoneyItem") << r.Body.dump();
  }
  EXPECT_EQ(BalanceOf(ticket, "RM"), 100000);
  EXPECT_EQ(BalanceOf(ticket, "HA"), ha);
  EXPECT_TRUE(Fetch(ticket)["Inventory"].empty());
}

TEST_F(StorePurchaseTest, EntryTermsFollowTheServersRecordsNotTheRequest) {
  const auto [player, ticket] = LoginDevice("terms");
  Give(ticket, "HA", 1000);
  const int64_t ha = BalanceOf(ticket, "HA");
  struct Case {
    const char* name;
    const char* itemId;
    Json extra;  // what the request claims beside the purchase
  };
  // Each request states the listed price of 1 HA, so only the term can refuse it. The claims in
  // extra, such as prestige 1, must not help. SC50 has its prestige as the text "0": a term of the
  // wrong type closes the offer instead of being ignored.
  const Case refused[] = {
      {"the placeholder entry", "Nothing", Json::object()},
      {"another world's offer", "EpicCrate", Json::object()},
      {"another world's offer, main named", "EpicCrate", Json{{"WorldId", "main"}}},
      {"a prestige-1 offer at prestige 0", "LegendaryCrate", Json{{"Prestige", 1}}},
      {"a dated offer that has ended", "Timewarp1h", Json{{"Expiration", 0}}},
      {"custom data of the wrong type", "SC50", Json::object()},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    auto r = Buy(ticket, c.itemId, "HA", 1, c.extra);
    EXPECT_EQ(r.Status, 400) << r.Body.dump();
    EXPECT_EQ(r.Body["error"], "OfferUnavailable") << r.Body.dump();
  }
  // A world that does not exist is a fault of the request, told apart from an offer that is closed
  // to this player.
  EXPECT_EQ(Buy(ticket, "EpicCrate", "HA", 1, Json{{"WorldId", "Atlantis"}}).Body["error"], "InvalidParams");
  EXPECT_EQ(BalanceOf(ticket, "HA"), ha);
  EXPECT_TRUE(Fetch(ticket)["Inventory"].empty());

  // The same entries where the server's records meet their terms.
  EXPECT_EQ(Buy(ticket, "EpicCrate", "HA", 1, Json{{"WorldId", "festival"}}).Status, 200);
  // Changes the server's own record. The next purchase states no prestige, yet now goes through.
  auto prestige = Call("TestSetPrestige", ticket, Json{{"WorldId", "main"}, {"Prestige", 1}});
  ASSERT_TRUE(prestige.Body.value("Success", false)) << prestige.Body.dump();
  EXPECT_EQ(Buy(ticket, "LegendaryCrate", "HA", 1).Status, 200);
  EXPECT_EQ(Buy(ticket, "Timewarp4h", "HA", 1).Status, 200);   // ends in an hour
  // Its Expiration is 3600, which read as a date would be one hour into 1970. That it sells shows
  // DoesExpirePlayerTime turning the number into a length.
  EXPECT_EQ(Buy(ticket, "Timewarp24h", "HA", 1).Status, 200);  // runs on the player's clock
  // Four sales at 1 HA each since the balance was first read; the refusals between them cost
  // nothing.
  EXPECT_EQ(BalanceOf(ticket, "HA"), ha - 4);

  // The server clock, not the device's, ends a dated offer.
  clockOffsetMs->store((kOfferLength + 60) * 1000);
  // The offer ends 3600 seconds after setup and the clock now stands at least 3660 seconds after
  // it, so it is over by a minute.
  EXPECT_EQ(Buy(ticket, "Timewarp4h", "HA", 1).Body["error"], "OfferUnavailable");
  // Bought once already above: without OneTime an entry can be sold again, and the moved clock
  // does not end it.
  EXPECT_EQ(Buy(ticket, "Timewarp24h", "HA", 1).Status, 200);
}

TEST_F(StorePurchaseTest, AOneTimeOfferSellsOncePerWorld) {
  const auto [player, ticket] = LoginDevice("once");
  // Nothing is given first, so the starting HA has to cover the two sales of 10 made below.
  const int64_t ha = BalanceOf(ticket, "HA");
  ASSERT_EQ(Buy(ticket, "SC300", "HA", 10).Status, 200);
  auto again = Buy(ticket, "SC300", "HA", 10);  // a replay, or a device that forgot its receipt
  EXPECT_EQ(again.Status, 400) << again.Body.dump();
  EXPECT_EQ(again.Body["error"], "AlreadyPurchased");
  // The first purchase named no world, and naming "main" finds it again: both forms share one
  // record.
  EXPECT_EQ(Buy(ticket, "SC300", "HA", 10, Json{{"WorldId", "main"}}).Body["error"], "AlreadyPurchased");
  EXPECT_EQ(BalanceOf(ticket, "HA"), ha - 10);

  // Another world sells it again, and so does another player's main.
  EXPECT_EQ(Buy(ticket, "SC300", "HA", 10, Json{{"WorldId", "festival"}}).Status, 200);
  EXPECT_EQ(Buy(ticket, "SC300", "HA", 10, Json{{"WorldId", "festival"}}).Body["error"], "AlreadyPurchased");
  EXPECT_EQ(BalanceOf(ticket, "HA"), ha - 20);
  const auto [other, otherTicket] = LoginDevice("other");
  EXPECT_EQ(Buy(otherTicket, "SC300", "HA", 10).Status, 200);
}

TEST_F(StorePurchaseTest, TwentyConcurrentCopiesOfAOneTimePurchaseBuyOnce) {
  const auto [player, ticket] = LoginDevice("racer");
  const int64_t ha = BalanceOf(ticket, "HA");
  constexpr int kCopies = 20;
  // One slot per thread, sized before any starts, so the threads write to separate elements and
  // need no lock.
  std::vector<int> status(kCopies, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kCopies; ++i)
    threads.emplace_back([&, i] { status[i] = Buy(ticket, "SC300", "HA", 10).Status; });
  for (auto& t : threads) t.join();
  // Whichever copy comes first wins with 200, and the other 19 get 400. A one-time offer does not
  // replay the first answer to later copies.
  EXPECT_EQ(std::count(status.begin(), status.end(), 200), 1);
  EXPECT_EQ(std::count(status.begin(), status.end(), 400), kCopies - 1);
  // The statuses alone could hide a double charge or grant, so the balance and the inventory are
  // checked as well.
  EXPECT_EQ(BalanceOf(ticket, "HA"), ha - 10);
  EXPECT_EQ(Fetch(ticket)["Inventory"].size(), 1u);
}

}  // namespace
}  // namespace ServerTests
