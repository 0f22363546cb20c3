// Currencies and items of each player.
#include <fstream>

#include "tests/server/server_fixture.h"

namespace {

using ServerTests::Json;

class InventoryModuleTest : public ServerTests::ServerFixture {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.Path() / "config");
    std::filesystem::create_directories(dir.Path() / "catalog");
    std::ofstream(dir.Path() / "catalog" / "currencies.json")
        << R"([{"CurrencyCode": "HA", "InitialDeposit": 50}, {"CurrencyCode": "SU", "InitialDeposit": 0},
              {"CurrencyCode": "FC", "InitialDeposit": 1}])";
    auto settings = Settings();
    settings.ConfigFolder = (dir.Path() / "config").string();
    ASSERT_TRUE(server.Start(settings, {}));
  }

  ServerTests::Reply Call(const std::string& function, const std::string& ticket, Json args = Json::object()) {
    args["SessionTicket"] = ticket;
    return Function(function, args);
  }
};

TEST_F(InventoryModuleTest, StartingBalancesAreDepositedOncePerPlayer) {
  const auto [player, ticket] = LoginDevice("device-a");
  for (int i = 0; i < 2; ++i) {
    auto reply = Call("FetchInventory", ticket);
    ASSERT_EQ(reply.Status, 200);
    ASSERT_TRUE(reply.Body["Success"]) << reply.Body.dump();
    EXPECT_EQ(reply.Body["Payload"]["Currencies"], (Json{{"HA", 50}, {"FC", 1}})) << "a zero deposit adds no row";
    EXPECT_TRUE(reply.Body["Payload"]["Inventory"].empty());
  }
}

TEST_F(InventoryModuleTest, AnInventoryNeedsASessionTicket) {
  auto anonymous = Function("FetchInventory", Json::object());
  EXPECT_FALSE(anonymous.Body.is_object() && anonymous.Body.value("Success", false)) << "no ticket, no inventory";
}

}  // namespace
