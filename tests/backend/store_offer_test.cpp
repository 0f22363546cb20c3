// The offer data of a store entry's custom data, as the shop and the server read it.
#include <gtest/gtest.h>

#include "backend/items/store_offer.h"

namespace {

using Json = nlohmann::json;

TEST(StoreOfferTest, AbsentMembersKeepTheirDefaultsAndWrongTypesMakeTheOfferUnreadable) {
  const auto defaults = Backend::ReadStoreOffer(nullptr);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->Prestige, -1) << "an offer without a prestige limit is sold at every count";
  EXPECT_FALSE(defaults->OneTime);

  const auto read = Backend::ReadStoreOffer(Json{{"OneTime", true}, {"World", "main"}, {"Expiration", 1.5e9},
                                                 {"Unknown", "kept out"}});
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->OneTime);
  EXPECT_EQ(read->World, "main");
  EXPECT_EQ(read->Prestige, -1);

  const Json unreadable[] = {
      Json{{"Expiration", "tomorrow"}},  // read with defaults it would never end
      Json{{"Prestige", "3"}},
      Json{{"OneTime", 1}},
      Json::array({1, 2}),
      Json("{\"OneTime\": true}"),
  };
  for (const Json& data : unreadable) {
    std::string why;
    EXPECT_FALSE(Backend::ReadStoreOffer(data, &why)) << data.dump();
    EXPECT_FALSE(why.empty());
  }
}

TEST(StoreOfferTest, SaleIdsAndEnds) {
  Backend::StoreOffer offer;
  EXPECT_EQ(Backend::SaleIdOf(offer, "Pack1", "E7"), "Pack1");
  offer.SaleId = "Starter";
  EXPECT_EQ(Backend::SaleIdOf(offer, "Pack1", "E7"), "Starter");
  offer.SaleId = "{event}";
  EXPECT_EQ(Backend::SaleIdOf(offer, "Pack1", "E7"), "E7_Pack1");

  struct Case {
    double expiration;
    bool playerTime;
    bool ended;
  };
  const Case cases[] = {{0, false, false}, {-5, false, false}, {999, false, true}, {1000, false, true},
                        {1001, false, false}, {999, true, false}};
  for (const Case& c : cases) {
    offer.Expiration = c.expiration;
    offer.DoesExpirePlayerTime = c.playerTime;
    EXPECT_EQ(Backend::HasEnded(offer, 1000), c.ended) << c.expiration << (c.playerTime ? " player time" : "");
  }
}

}  // namespace
