// Game definitions read from the "common" package the content build made.
#include "core/game_definitions.h"
#include "core/neighbour_services.h"

#include <fstream>

#include <gtest/gtest.h>

#include "presentation/room_paths.h"
#include "screens/screen_components.h"
#include "toolkit/ui/register_toolkit_ui_components.h"

#include "core/core_components.h"
#include "engine/ui/register_ui_components.h"
#include <nlohmann/json.hpp>

#include "backend/ui/orr_asset_bundles.h"
#include "core/definitions/genrator_definition.h"
#include "core/definitions/house_definition.h"
#include "core/definitions/sound_list.h"
#include "meta/meta_components.h"
#include "screens/screen_components.h"
#include "tests/content/content_test_support.h"
#include "tests/support/test_support.h"

namespace {

using Scripts::Orrindale::OrrAssetBundles;
using Scripts::UI::GameDefinitions;

// Adds the package to two process-wide registries: LoadedPackages, which is searched by type and
// name, and Bundles, which is keyed by package name. A failed load is only a soft failure here and
// returns null, so callers assert on the result before using it. Call it before Definitions(),
// which finds nothing if "common" has not been added.
Engine::Content::ContentPackagePtr LoadBuilt(const std::string& name) {
  std::string error;
  auto package = Engine::Content::ContentPackage::FromFile(ContentTests::BuiltPackagesFolder() / name, error);
  EXPECT_TRUE(package) << name << ": " << error << " (has the content build run?)";
  if (package) {
    Engine::Content::LoadedPackages::Add(package);
    OrrAssetBundles::Bundles[name] = package;
  }
  return package;
}

// The meta features' view of the running event.
class EventMeta : public Scripts::MetaServices {
 public:
  // Public fields, so that a test can change the event's state after the object has been handed
  // over.
  bool InEvent = false;
  std::string SecondaryCurrency = "TR";
  bool EventsInEvent() const override { return InEvent; }
  std::string EventsActiveSecondaryCurrency() const override { return SecondaryCurrency; }
};

class GameDefinitionsTest : public TestSupport::EngineTest {
 protected:
  // Bundles and neighbour services are shared by the whole process, so they are reset before the
  // test as well as after it, whatever ran earlier.
  void SetUp() override {
    EngineTest::SetUp();
    OrrAssetBundles::UnloadAll();
    Scripts::Neighbours::ResetAll();
  }
  void TearDown() override {
    // The scene goes first, so its components are cleared while the packages and services they may
    // refer to are still in place.
    Engine::Scene::Clear();
    OrrAssetBundles::UnloadAll();
    Scripts::Neighbours::ResetAll();
    EngineTest::TearDown();
  }
  // Creates the component in the scene and initializes it by hand. The packages a test wants must
  // already be loaded, because no later step here reads them in.
  GameDefinitions* Definitions() {
    auto* definitions = Engine::SceneObject::Create("GameDefinitions")->AddComponent<GameDefinitions>();
    definitions->Initialize();
    return definitions;
  }
};

TEST_F(GameDefinitionsTest, CommonDefinesEveryCurrencyOfTheSampleConfiguration) {
  ASSERT_TRUE(LoadBuilt("common"));
  // Capture starts after the package is loaded, so the check for errors further down covers
  // initialization and the lookups, not the loading.
  TestSupport::LogCapture log;
  GameDefinitions* definitions = Definitions();
  EXPECT_EQ(GameDefinitions::Instance(), definitions);
  // Every code of content/catalog/currencies.json, the worlds' soft currencies and their lifetime totals.
  for (const char* code : {"HA", "SC", "SU", "TR", "FC", "FS", "RM", "Card", "ES", "main_Soft", "main_Soft_Total",
                           "festival_Soft", "festival_Soft_Total"}) {
    auto currency = definitions->GetCurrencyDefinition(code);
    ASSERT_TRUE(currency) << code;
    EXPECT_FALSE(currency->DisplayName.empty()) << code;
    ASSERT_TRUE(currency->Icon) << code;
    EXPECT_TRUE(Engine::SpriteLibrary::FindSprite(currency->InTextIconName)) << code << " in-text sprite";
  }
  EXPECT_EQ(definitions->GetCurrencyDefinition("HA")->Icon->Name, "Currency_HA");
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();

  auto crate = definitions->CommonAssetBundle->LoadAsset<Scripts::AssetDefinitions::CrateDefinition>("CommonCrate");
  ASSERT_TRUE(crate);
  EXPECT_EQ(crate->CrateImage->Name, "CommonCrate");
  auto sounds = definitions->CommonAssetBundle->LoadFirstAsset<Scripts::AssetDefinitions::SoundList>();
  ASSERT_TRUE(sounds);
  for (const auto& sound : sounds->Sounds) {
    std::string_view wav = definitions->CommonAssetBundle->RawAsset("Sound", sound.Name);
    // A WAV file with the usual header has 44 bytes before its samples, so anything longer holds
    // some sound.
    ASSERT_GT(wav.size(), 44u) << sound.Name;
    EXPECT_EQ(wav.substr(0, 4), "RIFF") << sound.Name;
  }
  for (const auto& named : definitions->CommonAssetBundle->LoadAllAssets<Scripts::AssetDefinitions::CrateDefinition>())
    EXPECT_FALSE(definitions->CommonAssetBundle->RawAsset("Sound", named.second->RevealSound).empty()) << named.first;
  EXPECT_TRUE(Engine::FontLibrary::Find("Comfortaa"));
  // Asserted before the fallback's name is read in the next line, as a missing fallback would
  // otherwise be dereferenced.
  ASSERT_TRUE(Engine::FontLibrary::Find("Comfortaa")->Fallback);
  EXPECT_EQ(Engine::FontLibrary::Find("Comfortaa")->Fallback->Name, "DejaVu Sans");
}

// The sample catalog's currencies and crates all have their look in "common".
TEST_F(GameDefinitionsTest, EveryCatalogCurrencyAndCrateIsDefined) {
  // The source tree is taken from the environment, else from the current directory. Where the
  // sample catalog is not found there, the test is skipped and not failed.
  const char* source = std::getenv("VIDHOUSE_SOURCE_DIR");
  std::filesystem::path root = source ? source : ".";
  std::ifstream currenciesFile(root / "content/catalog/currencies.json"), catalogFile(root / "content/catalog/main.json");
  if (!currenciesFile || !catalogFile) GTEST_SKIP() << "no sample catalog under " << root;
  // Parsing does not throw; malformed text gives a discarded value, which the array check below
  // turns into a failure.
  auto currencies = nlohmann::json::parse(currenciesFile, nullptr, false);
  auto catalog = nlohmann::json::parse(catalogFile, nullptr, false);
  ASSERT_TRUE(currencies.is_array());
  ASSERT_TRUE(LoadBuilt("common"));
  GameDefinitions* definitions = Definitions();
  for (const auto& c : currencies) {
    std::string code = c.value("CurrencyCode", std::string());
    auto definition = definitions->GetCurrencyDefinition(code);
    ASSERT_TRUE(definition) << code;
    // Beyond having a definition, the currency must name a sound that is really packed in
    // "common".
    EXPECT_FALSE(definitions->CommonAssetBundle->RawAsset("Sound", definition->LerpSound).empty()) << code;
  }
  // A std::function because the lambda calls itself, which it does through the captured reference.
  // It goes down through objects and arrays to any depth, so no knowledge of the catalog's layout
  // is needed to find its crates.
  std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      // In this catalog the field holds the name of a crate definition and is looked up as one.
      // Values that are not strings are passed over.
      if (auto it = j.find("ItemImageUrl"); it != j.end() && it->is_string()) {
        EXPECT_TRUE(definitions->CommonAssetBundle->LoadAsset<Scripts::AssetDefinitions::CrateDefinition>(
            it->get<std::string>()))
            << it->get<std::string>();
      }
      for (const auto& [k, v] : j.items()) visit(v);
    } else if (j.is_array()) {
      for (const auto& v : j) visit(v);
    }
  };
  visit(catalog);
}

TEST_F(GameDefinitionsTest, LookupsBySpriteNameAndMissingCodes) {
  ASSERT_TRUE(LoadBuilt("common"));
  GameDefinitions* definitions = Definitions();
  ASSERT_TRUE(definitions->Sprites);
  auto [icon, found] = definitions->GetIAPIcon("Icon_MoneyBag");
  EXPECT_TRUE(found);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->Name, "Icon_MoneyBag");
  EXPECT_FALSE(definitions->GetIAPIcon("CardPanel").second);  // only the IAP list is searched
  EXPECT_TRUE(definitions->GetShopBackground("CardPanel").second);
  EXPECT_TRUE(definitions->GetPrestigeIcon("Crown").second);
  // An unknown name gives a null sprite, so callers have to check before using it.
  EXPECT_EQ(definitions->GetPrestigeIcon("nope").first, nullptr);

  TestSupport::LogCapture log;
  // An unknown code gives null and logs the key; it does not throw or add an entry.
  EXPECT_EQ(definitions->GetCurrencyDefinition("XX"), nullptr);
  EXPECT_TRUE(log.Contains("Error getting value from dictionary. Key: XX"));
}

TEST_F(GameDefinitionsTest, EsIsTheEventCurrencyOnlyInsideAnEventWorld) {
  ASSERT_TRUE(LoadBuilt("common"));
  GameDefinitions* definitions = Definitions();
  // Fetched before any meta service is installed, which also shows that the lookup works without
  // one. It is the reference for the comparisons below.
  auto es = definitions->GetCurrencyDefinition("ES");
  ASSERT_TRUE(es);
  auto meta = std::make_unique<EventMeta>();
  // Kept because the next line moves ownership away. The object must stay installed while the
  // pointer is used; only TearDown resets the services.
  EventMeta* events = meta.get();
  Scripts::Neighbours::Install(std::move(meta));
  // Installing the service changes nothing by itself: outside an event "ES" is still its own
  // definition.
  EXPECT_EQ(definitions->GetCurrencyDefinition("ES"), es);
  events->InEvent = true;
  // Within an event "ES" stands for the event's secondary currency, here "TR", so both codes give
  // the same definition. The answer follows the service's state at each call and is not remembered
  // from the one before.
  EXPECT_EQ(definitions->GetCurrencyDefinition("ES"), definitions->GetCurrencyDefinition("TR"));
  // An event that names no secondary currency leaves "ES" as it is.
  events->SecondaryCurrency.clear();
  EXPECT_EQ(definitions->GetCurrencyDefinition("ES"), es);
  // The replacement concerns "ES" alone; another code still comes straight from the table.
  EXPECT_EQ(definitions->GetCurrencyDefinition("HA"), definitions->Currencies["HA"]);
}

TEST_F(GameDefinitionsTest, SpriteStringIsBuiltOnceAndKept) {
  Scripts::AssetDefinitions::CurrencyDefinition currency;
  currency.InTextIconName = "Gem_Icon";
  // The text is made from the icon name on the first call, and later calls return a reference to
  // the same string. The change to "Cash" below therefore has no effect: the icon name must be set
  // before the first call.
  const std::string& first = currency.GetSpriteString();
  EXPECT_EQ(first, "<sprite name=Gem_Icon>");
  currency.InTextIconName = "Cash";
  const std::string& second = currency.GetSpriteString();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second, "<sprite name=Gem_Icon>");
}

TEST_F(GameDefinitionsTest, WithoutCommonNothingIsDefined) {
  TestSupport::LogCapture log;
  // Initialization must survive the missing package: the component is created, its table stays
  // empty and the missing key is logged.
  GameDefinitions* definitions = Definitions();
  EXPECT_EQ(definitions->CommonAssetBundle, nullptr);
  EXPECT_TRUE(definitions->Currencies.empty());
  EXPECT_TRUE(log.Contains("Error getting value from dictionary. Key: common"));
}

TEST_F(GameDefinitionsTest, WorldAndGeneratorPackagesHoldTheirDefinitions) {
  // The world template uses widgets, the World component, the window layer and the goals.
  Engine::RegisterUiComponents();
  // All registrations come before the templates are loaded, since a template can only be built
  // from component types that are already known.
  Scripts::Orrindale::RegisterToolkitUiComponents();
  Scripts::RegisterCoreComponents();
  Scripts::UI::RegisterScreenComponents();
  Scripts::RegisterMetaComponents();
  // The room template carries the walkers' path points.
  Scripts::RegisterRoomComponents();
  ASSERT_TRUE(LoadBuilt("common"));
  auto world = LoadBuilt("main-world");
  auto generators = LoadBuilt("main-generators");
  auto managers = LoadBuilt("main-managers");
  ASSERT_TRUE(world && generators && managers);
  // Gives pairs of name and asset, which is why the definition is read from .second below.
  auto houses = world->LoadAllAssets<HouseDefinition>();
  ASSERT_FALSE(houses.empty());
  // The house refers to its background indirectly; Get() has to resolve that reference to a
  // template that is actually there.
  auto background = houses.front().second->BackgroundTemplate.Get();
  ASSERT_TRUE(background);
  auto main = world->LoadTemplate("Main");
  ASSERT_TRUE(main);
  EXPECT_TRUE(main->Find("House/Background/Ground"));
  EXPECT_TRUE(main->Find("UI/Windows/IdleEarnings/Panel/ContinueButton")) << "the welcome-back window";
  for (const auto& [name, generator] : generators->LoadAllAssets<Scripts::AssetDefinitions::GenratorDefinition>()) {
    EXPECT_TRUE(generator->Icon) << name;
    EXPECT_FALSE(generator->Id.empty()) << name;
  }
  // Every generator of the sample main world has its pictures.
  const char* source = std::getenv("VIDHOUSE_SOURCE_DIR");
  std::ifstream slotsFile(std::filesystem::path(source ? source : ".") / "content/config/tables/GeneratorSlots.json");
  // Without the sample table only this part is left out. The other checks need nothing from the
  // source tree, so the test goes on instead of being skipped.
  if (slotsFile) {
    auto slots = nlohmann::json::parse(slotsFile, nullptr, false);
    for (const auto& slot : slots)
      if (slot.value("World", std::string()) == "main") {
        // The slot's Id serves as the asset name, so a slot added to the main world needs a
        // generator definition of the same name in this package.
        EXPECT_TRUE(generators->LoadAsset<Scripts::AssetDefinitions::GenratorDefinition>(slot.value("Id", std::string())))
            << slot.dump();
      }
  }
  EXPECT_TRUE(generators->LoadTemplate("Generator"));
  // Found by type and name across the loaded packages.
  EXPECT_EQ(Engine::Content::LoadedPackages::FindAsset<Scripts::AssetDefinitions::GenratorDefinition>("gen_vlog"),
            generators->LoadAsset<Scripts::AssetDefinitions::GenratorDefinition>("gen_vlog"));
  EXPECT_TRUE(Engine::Content::LoadedPackages::FindAsset<HouseDefinition>("House1"));
  // The name exists, but as a generator: the type is part of the key, so a house search must not
  // return it.
  EXPECT_FALSE(Engine::Content::LoadedPackages::FindAsset<HouseDefinition>("gen_vlog"));
  EXPECT_TRUE(managers->LoadTemplate("Manager"));
  // The sprites are looked up in the global library by name, so the package has to register them
  // first; the generators package does the same below.
  managers->RegisterSpritesAndFonts();
  EXPECT_TRUE(Engine::SpriteLibrary::FindSprite("VidlingFace_01"));
  EXPECT_TRUE(Engine::SpriteLibrary::FindSprite("Gear_Camera"));
  generators->RegisterSpritesAndFonts();
  EXPECT_TRUE(Engine::SpriteLibrary::FindSprite("Business_Camera"));
}

}  // namespace
