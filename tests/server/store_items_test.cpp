// The stores the server lists: entries with their prices and custom data,
// prices the purchase call could not send left out, dated aliases, and the
// "GetStoreItems" request.
#include <fstream>

#include "engine/core/calendar.h"
#include "server/items/server_catalog.h"
#include "tests/server/server_fixture.h"

namespace ServerTests {
namespace {

// Checks stores at two levels: a ServerCatalog loaded directly from small files in a temporary
// folder, and the client request answered by a running server on the sample configuration. Write
// creates the parent folders first, so that a test can name a nested path at once. Bad prices,
// entries and aliases do not fail the load; they are left out, and the first test looks for their
// traces in the log.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(ServerStoresTest, EntriesKeepTheirOrderPricesAndCustomDataAndBadOnesAreLeftOut) {
  TestSupport::TempDir dir;
  Write(dir.Path() / "catalog.json", R"({"CatalogVersion": "main", "Catalog": []})");
  // B has a price above 2147483647, A a negative one, and C one exactly at the limit, which is
  // kept. The last entry has no ItemId and is dropped whole, so three of the four remain.
  Write(dir.Path() / "stores" / "Sale.json", R"({"StoreId": "Sale", "Store": [
    {"ItemId": "B", "VirtualCurrencyPrices": {"HA": 10, "SC": 3000000000}, "CustomData": {"ItemSize": "LARGE"}},
    {"ItemId": "A", "VirtualCurrencyPrices": {"HA": -1}, "CustomData": "{\"OneTime\": true}"},
    {"ItemId": "C", "VirtualCurrencyPrices": {"HA": 2147483647}, "CustomData": "[1, 2]"},
    {"NoItemId": true}
  ], "MarketingData": {"DisplayName": "Big Sale"}})");
  Write(dir.Path() / "stores" / "Winter.json", R"({"StoreId": "Winter", "Store": []})");
  // The second alias covers the first one's whole window but names a store that does not exist, so
  // it must not win. The third begins and ends at the same instant and so holds no moment at all.
  Write(dir.Path() / "stores" / "aliases.json", R"([
    {"Requested": "Sale", "Answered": "Winter", "From": "2026/12/20 12:00", "Until": "2027/01/03 12:00"},
    {"Requested": "Sale", "Answered": "Missing", "From": "2026/01/01 00:00", "Until": "2030/01/01 00:00"},
    {"Requested": "Sale", "Answered": "Winter", "From": "2027/01/03 12:00", "Until": "2027/01/03 12:00"}
  ])");
  // Capturing has to begin before Load, which is where the messages are written.
  TestSupport::LogCapture log;
  auto catalog = Server::ServerCatalog::Load((dir.Path() / "catalog.json").string(), (dir.Path() / "stores").string());

  const auto* sale = catalog->Store("Sale");
  ASSERT_NE(sale, nullptr);
  EXPECT_EQ(sale->MarketingData["DisplayName"], "Big Sale");
  EXPECT_EQ(sale->CatalogVersion, "main");
  ASSERT_EQ(sale->Entries.size(), 3u);
  EXPECT_EQ(sale->Entries[0]["ItemId"], "B");
  EXPECT_EQ(sale->Entries[0]["VirtualCurrencyPrices"], (Json{{"HA", 10}}));  // 3,000,000,000 left out
  EXPECT_EQ(sale->Entries[0]["CustomData"]["ItemSize"], "LARGE");
  EXPECT_EQ(sale->Entries[1]["CustomData"]["OneTime"], true);  // text read as its object
  EXPECT_TRUE(sale->Entries[1]["VirtualCurrencyPrices"].empty());
  EXPECT_TRUE(sale->Entries[2]["CustomData"].is_null());  // not an object: left out
  EXPECT_EQ(catalog->Prices("Sale", "C")->at("HA"), 2147483647u);
  EXPECT_FALSE(catalog->Prices("Sale", "B")->contains("SC"));
  EXPECT_TRUE(log.Contains("that is not a whole number from 0 to 2147483647"));
  EXPECT_TRUE(log.Contains("Left out a store alias"));

  const double inWindow = Engine::UnixSecondsFromCivil(2026, 12, 27, 10);
  EXPECT_EQ(catalog->AnsweredStoreId("Sale", inWindow), "Winter");
  // Until is exclusive: at exactly 12:00 on 3 January 2027 the alias is over and the store answers
  // as itself again.
  EXPECT_EQ(catalog->AnsweredStoreId("Sale", Engine::UnixSecondsFromCivil(2027, 1, 3, 12)), "Sale");  // ended
  EXPECT_EQ(catalog->AnsweredStoreId("Winter", inWindow), "Winter");
  EXPECT_EQ(catalog->Store("Missing"), nullptr);
}

class StoreItemsRequestTest : public ServerFixture {
 protected:
  void SetUp() override {
    Server::ServerSettings s = Settings();
    // Built from the source folder fixed at compile time, so the test does not depend on the
    // directory it is run from.
    s.ConfigFolder = std::string(VIDHOUSE_TEST_SOURCE_DIR) + "/content/config";
    ASSERT_TRUE(server.Start(s, {}));
  }
};

TEST_F(StoreItemsRequestTest, AStoreIsAnsweredWithItsEntriesAndBadRequestsAreRefused) {
  auto [player, ticket] = LoginDevice("store-reader");
  Reply r = Client("GetStoreItems", Json{{"StoreId", "HardCurrency"}, {"CatalogVersion", "main"}}, ticket);
  ASSERT_EQ(r.Status, 200) << r.Body.dump();
  const Json& data = r.Body["data"];
  EXPECT_EQ(data["StoreId"], "HardCurrency");
  EXPECT_EQ(data["MarketingData"]["DisplayName"], "HardCurrency");
  ASSERT_EQ(data["Store"].size(), 3u);
  EXPECT_EQ(data["Store"][0]["ItemId"], "HA100");
  EXPECT_EQ(data["Store"][0]["VirtualCurrencyPrices"]["RM"], 99);
  EXPECT_TRUE(data["Store"][0].contains("CustomData"));

  EXPECT_EQ(Client("GetStoreItems", Json{{"StoreId", "NoSuchStore"}}, ticket).Body.value("error", ""), "StoreNotFound");
  // No StoreId, a StoreId that is a number, and a catalog version other than the loaded "main":
  // each is a malformed request with status 400.
  for (const Json& bad : {Json::object(), Json{{"StoreId", 5}}, Json{{"StoreId", "MainStore"}, {"CatalogVersion", "old"}}})
    EXPECT_EQ(Client("GetStoreItems", bad, ticket).Status, 400) << bad.dump();
  EXPECT_NE(Client("GetStoreItems", Json{{"StoreId", "MainStore"}}).Status, 200);  // no ticket
}

}  // namespace
}  // namespace ServerTests
