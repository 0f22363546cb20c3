// Currencies, items and world characters of each player.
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

TEST_F(InventoryModuleTest, AWorldCharacterIsMadeOncePerPlayerAndWorld) {
  const auto [a, ticketA] = LoginDevice("device-a");
  const auto [b, ticketB] = LoginDevice("device-b");
  auto first = Call("GrantWorldCharacter", ticketA, Json{{"WorldId", "festival_3_2026"}});
  ASSERT_TRUE(first.Body["Success"]) << first.Body.dump();
  const std::string id = first.Body["Payload"]["CharacterId"];
  EXPECT_EQ(id.size(), 16u);
  EXPECT_EQ(Call("GrantWorldCharacter", ticketA, Json{{"WorldId", "festival_3_2026"}}).Body["Payload"]["CharacterId"], id)
      << "asking again returns the same character";
  EXPECT_NE(Call("GrantWorldCharacter", ticketB, Json{{"WorldId", "festival_3_2026"}}).Body["Payload"]["CharacterId"], id)
      << "another player gets a character of their own";
  EXPECT_NE(Call("GrantWorldCharacter", ticketA, Json{{"WorldId", "other"}}).Body["Payload"]["CharacterId"], id);
}

TEST_F(InventoryModuleTest, BadRequestsAreRefusedWithAClearError) {
  const auto [player, ticket] = LoginDevice("device-a");
  for (const Json& args : {Json::object(), Json{{"WorldId", ""}}, Json{{"WorldId", 7}}}) {
    auto reply = Call("GrantWorldCharacter", ticket, args);
    EXPECT_FALSE(reply.Body["Success"]) << args.dump();
    EXPECT_EQ(reply.Body["ErrorString"], "Missing WorldId");
  }
  auto anonymous = Function("FetchInventory", Json::object());
  EXPECT_FALSE(anonymous.Body.is_object() && anonymous.Body.value("Success", false)) << "no ticket, no inventory";
}

}  // namespace
