// The meta server functions: what they pay comes from the server's own
// tables, once per player, whatever the device sends.
#include <thread>

#include "server/meta/social_links.h"
#include "tests/server/server_fixture.h"

namespace ServerTests {
namespace {

class MetaFunctionsTest : public ServerFixture {
 protected:
  void SetUp() override {
    Server::ServerSettings s = Settings();
    s.ConfigFolder = std::string(VIDHOUSE_TEST_SOURCE_DIR) + "/content/config";
    s.WorkerThreads = 8;
    ASSERT_TRUE(server.Start(s, {}));
    std::tie(player, ticket) = LoginDevice("meta-functions");
  }
  Reply Call(const std::string& function, Json args) {
    args["SessionTicket"] = ticket;
    return Function(function, args);
  }
  int64_t Hard() {
    Reply r = Call("FetchInventory", Json::object());
    return r.Body["Payload"]["Currencies"].value("HA", int64_t{0});
  }

  std::string player, ticket;
};

TEST_F(MetaFunctionsTest, ASocialLinkPaysItsTableRewardOncePerPlayer) {
  const int64_t before = Hard();
  Reply first = Call("socialLinkClicked", Json{{"Name", "Video"}, {"Amount", 10}});
  ASSERT_TRUE(first.Body.value("Success", false)) << first.Body.dump();
  EXPECT_EQ(Hard(), before + 10);
  Reply again = Call("socialLinkClicked", Json{{"Name", "Video"}, {"Amount", 10}});
  EXPECT_TRUE(again.Body.value("Success", false));
  EXPECT_EQ(again.Body["Payload"], first.Body["Payload"]);
  EXPECT_EQ(Hard(), before + 10);  // a second tap pays nothing

  std::vector<std::thread> threads;
  for (int i = 0; i < 20; ++i) threads.emplace_back([&] { Call("socialLinkClicked", Json{{"Name", "Chat"}, {"Amount", 10}}); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Hard(), before + 20);
}

TEST_F(MetaFunctionsTest, ForgedSocialLinkClaimsPayNothing) {
  const int64_t before = Hard();
  const std::vector<std::pair<const char*, Json>> cases = {
      {"a larger amount", Json{{"Name", "News"}, {"Amount", 1000}}},
      {"no name (the old request)", Json{{"Amount", 10}}},
      {"an unknown link", Json{{"Name", "Mine"}, {"Amount", 10}}},
      {"amount as text", Json{{"Name", "News"}, {"Amount", "10"}}},
  };
  for (const auto& [what, args] : cases) {
    Reply r = Call("socialLinkClicked", args);
    EXPECT_FALSE(r.Body.value("Success", true)) << what;
    EXPECT_TRUE(r.Body.value("ShouldClientReload", false)) << what;
  }
  EXPECT_EQ(Hard(), before);
}

TEST(SocialLinksTest, RowsWithoutANameALinkOrASensibleRewardAreLeftOut) {
  TestSupport::LogCapture log;
  auto table = Server::SocialLinks::Read(R"([
    {"Name": "A", "Link": "https://a", "RewardAmount": 5},
    {"Name": "A", "Link": "https://b", "RewardAmount": 5},
    {"Name": "", "Link": "https://c", "RewardAmount": 5},
    {"Name": "D", "Link": "https://d", "RewardAmount": 0},
    {"Name": "E", "Link": "https://e", "RewardAmount": 1e9},
    {"Name": "F", "RewardAmount": 5}
  ])");
  ASSERT_EQ(table.All().size(), 1u);
  EXPECT_EQ(table.Find("A")->Link, "https://a");
  EXPECT_EQ(log.Count("Left out a social link"), 5u);
  EXPECT_TRUE(Server::SocialLinks::Read("{}").All().empty());
}

}  // namespace
}  // namespace ServerTests
