// The catalog: the reply's order, duplicates, refused items and the cache.
#include "core/catalog.h"
#include "engine/core/player_prefs.h"
#include "tests/core/items_fixture.h"

namespace {

// Gives each test an open preference store in a temporary folder and a Catalog that has not been
// initialised, so the tests decide when it reads the cache or receives a reply.
class CatalogTest : public CoreTests::ItemsFixture {
 protected:
  void SetUp() override {
    ItemsFixture::SetUp();
    // The catalog cache is a player preference: keep it out of the machine's data folder.
    ASSERT_TRUE(Engine::PlayerPrefs::Open(prefsDir.Path() / "prefs.db"));
    catalog = Engine::SceneObject::Create("CatalogService")->AddComponent<Scripts::Catalog>();
  }
  void TearDown() override {
    // The base fixture is taken down while the store is still open, and the store is closed last.
    // The folder is a member, so it goes only after this method has run.
    ItemsFixture::TearDown();
    Engine::PlayerPrefs::Close();
  }
  TestSupport::TempDir prefsDir;
  static Backend::CatalogItem Item(const std::string& id, const std::string& cls, const std::string& name) {
    Backend::CatalogItem i;
    i.ItemId = id;
    i.ItemClass = cls;
    i.DisplayName = name;
    return i;
  }
  Scripts::Catalog* catalog = nullptr;
};

TEST_F(CatalogTest, TheFirstOfTwoReplyItemsWinsAndTheCacheKeepsTheReversedList) {
  TestSupport::LogCapture log;
  Backend::CatalogResponse reply;
  reply.Items = {Item("x", "Bundle", "A"), Item("x", "Bundle", "B"), Item("", "Bundle", "no id"),
                 Item("y", "", "no class")};
  // The reply is handed over directly, without a fetch, so the flag is raised by hand to see that
  // the handler lowers it.
  catalog->LoadingCatalog = true;
  catalog->OnCatalogReceived(reply);
  EXPECT_FALSE(catalog->LoadingCatalog);
  // Counted first, because operator[] on a map would add a missing x and hide the loss.
  ASSERT_EQ(catalog->CatalogItems.count("x"), 1u);
  EXPECT_EQ(catalog->CatalogItems["x"].DisplayName, "A");
  EXPECT_EQ(catalog->CatalogItems.size(), 1u) << "items without an id or class are refused";
  EXPECT_TRUE(log.Contains("The catalog lists item x more than once"));
  EXPECT_TRUE(log.Contains("Refused a catalog item without ItemId"));
  EXPECT_TRUE(log.Contains("Refused a catalog item without ItemClass: y"));
  const std::string cached = Engine::PlayerPrefs::GetString("Catalog");
  EXPECT_LT(cached.find("\"B\""), cached.find("\"A\"")) << "stored as [.., B, A]";

  // An unchanged configuration reads the cache, with the same winner.
  config->ShouldReloadCatalog = false;
  // A new Catalog starts without items, so whatever it holds after Initialize came from the cache.
  auto* second = Engine::SceneObject::Create("SecondCatalog")->AddComponent<Scripts::Catalog>();
  second->Initialize();
  EXPECT_FALSE(second->LoadingCatalog);
  // The stored list has B before A, so taking the first x from the front would give B. Reading has
  // to allow for the reversed order to end with A again.
  EXPECT_EQ(second->CatalogItems["x"].DisplayName, "A");
  EXPECT_TRUE(log.Contains("Loaded Cached catalog"));
}

TEST_F(CatalogTest, AnUnreadableOrEmptyCacheIsNotUsed) {
  config->ShouldReloadCatalog = false;
  // Three kinds of bad cache: no text, text that is not JSON, and valid JSON that is an object
  // where a list is needed.
  for (const char* text : {"", "not json", "{\"an\": \"object\"}"}) {
    Engine::PlayerPrefs::SetString("Catalog", text);
    catalog->CatalogItems.clear();
    catalog->Initialize();
    EXPECT_TRUE(catalog->LoadingCatalog) << "waits for a fetch: " << text;
    EXPECT_TRUE(catalog->CatalogItems.empty());
  }
}

}  // namespace
