// The saved outfit: lists per sex, filling an empty outfit, the random
// outfit, and painting skins and colours onto an avatar.
#include <gtest/gtest.h>

#include "backend/save_game.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "presentation/character_customization.h"
#include "tests/presentation/presentation_fixture.h"
#include "tests/support/test_support.h"

namespace {
using namespace Scripts;

// Every test gets a new account, a window and an avatar. The tests change the saved outfit or the
// gear tables, call the window, and read the result from the account, the skeleton or the
// material.
class CharacterCustomizationTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Random::InitState(3);
    // For either sex there is one default piece per slot, so a random draw has a single possible
    // result. Hair_Uni_002 is the one piece that is not a default and has to be owned to be
    // listed.
    Add("Hair_Male_001", GearSlot::Hair, Sex::Male, true, "Short");
    Add("Hair_Female_001", GearSlot::Hair, Sex::Female, true, "Long");
    Add("Hair_Uni_002", GearSlot::Hair, Sex::Uni, false, "Long");
    Add("Skull_Male_001", GearSlot::Skull, Sex::Male, true, "Male");
    Add("Skull_Female_001", GearSlot::Skull, Sex::Female, true, "Female");
    Add("Top_Uni_001", GearSlot::Top, Sex::Uni, true, "Tee");
    Add("Face_Uni_001", GearSlot::Face, Sex::Uni, true, "Smile");
    Add("Legs_Uni_001", GearSlot::Legs, Sex::Uni, true, "Jeans");
    Add("Shoes_Uni_001", GearSlot::Shoes, Sex::Uni, true, "Boots");
    // The hook hands out a pointer to the fixture's tables, so a test that edits them changes what
    // later lookups find.
    CharacterCustomization::Calls().GearConfig = [this] { return &tables; };
    CharacterCustomization::Calls().OwnedGear = [this](const std::string& id) -> std::optional<GearPiece> {
      if (id == "Hair_Uni_002" && ownsUniHair) return GearPiece{nullptr, id, 3, 7};
      return std::nullopt;
    };
    SaveGame::GlobalData = GlobalData::NewAccount();
    window = Engine::SceneObject::Create("CharacterCustomization")->AddComponent<CharacterCustomization>();
    // With a single red in each palette, a colour drawn at random is saved as #FF0000 whatever the
    // seed.
    for (auto* palette : {&window->HairColors, &window->SkinColors, &window->TopColors, &window->LegsColors,
                          &window->ShoesColors})
      *palette = {Engine::Color{1, 0, 0, 1}};
    avatar = Engine::SceneObject::Create("Avatar")->AddComponent<Engine::SkeletonGraphic>();
    ASSERT_TRUE(avatar->Initialize(PresentationTest::Vidling()));
    material = Engine::Material::Create(Engine::MaterialEffect::TintRegions);
    avatar->SetMaterial(material);
  }
  void TearDown() override {
    // The hooks are static and capture this fixture. Left in place, they would point to a
    // destroyed object in the next test.
    CharacterCustomization::Calls() = {};
    SaveGame::GlobalData.reset();
    EngineTest::TearDown();
  }
  // Both containers need the piece: Gear finds it by id, and GearOrder keeps the order in which
  // the pieces were configured.
  void Add(const std::string& id, GearSlot slot, Sex sex, bool isDefault, const std::string& skin) {
    Configs::ItemDefinition d;
    d.Id = id;
    d.GearSlot = slot;
    d.GearSex = sex;
    d.GearIsDefault = isDefault;
    d.SkinName = skin;
    tables.Gear[id] = d;
    tables.GearOrder.push_back(id);
  }
  // The rank after the slash shows where a piece came from: a default has 0, and the owned hair
  // has the 3 that the hook returns.
  std::vector<std::string> Ids(GearSlot slot) {
    std::vector<std::string> out;
    for (const GearPiece& p : window->SlotToGearList[slot]) out.push_back(p.ItemId + "/" + std::to_string(p.Rank));
    return out;
  }
  // One entry per skeleton slot, with "-" for a slot without an attachment, so a missing piece
  // shows in its place and does not shorten the list.
  std::vector<std::string> Sprites() {
    std::vector<std::string> out;
    for (const auto& slot : avatar->GetSkeleton()->Slots()) out.push_back(slot.Attachment ? slot.Attachment->SpriteName : "-");
    return out;
  }
  GlobalData& Account() { return *SaveGame::GlobalData; }

  Configs::ConfigTables tables;
  bool ownsUniHair = false;
  CharacterCustomization* window = nullptr;
  Engine::SkeletonGraphic* avatar = nullptr;
  Engine::MaterialPtr material;
};

using Strings = std::vector<std::string>;

TEST_F(CharacterCustomizationTest, InvalidSexBecomesMaleAndAnEmptyOutfitIsDrawnAtRandom) {
  // Uni is a valid sex for gear but not for a character, so it is corrected like INVALID. Each
  // round needs a new account, because an outfit that is already filled would not be drawn again.
  for (Sex stored : {Sex::INVALID, Sex::Uni}) {
    Account() = GlobalData::NewAccount();
    Account().CharacterSex = stored;
    window->Initialize();
    EXPECT_EQ(Account().CharacterSex, Sex::Male);
    // Hair comes first and the skull last. The skull follows the sex and takes no colour from a
    // palette, so its colour stays empty.
    ASSERT_EQ(Account().CharacterEquipment.size(), 6u);
    EXPECT_EQ(Account().CharacterEquipment[0].SlotValue, "Hair_Male_001");
    EXPECT_EQ(Account().CharacterEquipment[0].Color, "#FF0000");
    EXPECT_EQ(Account().CharacterEquipment[5].SlotType, GearSlot::Skull);
    EXPECT_EQ(Account().CharacterEquipment[5].SlotValue, "Skull_Male_001");
    EXPECT_TRUE(Account().CharacterEquipment[5].Color.empty());
  }
}

TEST_F(CharacterCustomizationTest, ListsFollowSexAndOwnership) {
  Account().CharacterSex = Sex::Female;
  window->RefreshSlotList();
  EXPECT_EQ(Ids(GearSlot::Hair), (Strings{"Hair_Female_001/0"}));  // the owned-only piece is not listed
  ownsUniHair = true;
  window->RefreshSlotList();
  EXPECT_EQ(Ids(GearSlot::Hair), (Strings{"Hair_Female_001/0", "Hair_Uni_002/3"}));
  Account().CharacterSex = Sex::Male;
  window->RefreshSlotList();
  EXPECT_EQ(Ids(GearSlot::Hair), (Strings{"Hair_Male_001/0", "Hair_Uni_002/3"}));
}

TEST_F(CharacterCustomizationTest, AMissingSlotGainsTheFirstConfiguredPieceInWhite) {
  Account().CharacterSex = Sex::Female;
  Account().CharacterEquipment = {{GearSlot::Hair, "Hair_Female_001", "#00FF00"}};
  // This is more than a read: asking for a slot the outfit lacks writes a piece into the account,
  // which then holds two entries.
  GearSlotData* top = window->GetCurrentGear(GearSlot::Top);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->SlotValue, "Top_Uni_001");
  EXPECT_EQ(top->Color, "#FFFFFF");
  EXPECT_EQ(Account().CharacterEquipment.size(), 2u);
  // Shoes are missing from the outfit too, and with empty tables nothing can fill the slot. The
  // result is then null, which a caller has to expect.
  tables.Gear.clear();
  tables.GearOrder.clear();
  TestSupport::LogCapture log;
  EXPECT_EQ(window->GetCurrentGear(GearSlot::Shoes), nullptr);
  EXPECT_TRUE(log.Contains("No gear for slot: Female - Shoes"));
}

TEST_F(CharacterCustomizationTest, PaintingComposesSkinsAndColoursAndReplacesTheWholeLook) {
  Account().CharacterSex = Sex::Male;
  ownsUniHair = true;
  window->Initialize();
  // Initialize has already drawn a full outfit for the empty account. Replacing it afterwards
  // leaves hair and top as the two slots to paint.
  Account().CharacterEquipment = {{GearSlot::Hair, "Hair_Male_001", "#102030"}, {GearSlot::Top, "Top_Uni_001", "00FF00"}};
  window->RefreshCharacterAppearance(avatar);
  EXPECT_EQ(avatar->GetSkeleton()->GetSkin()->Name(), "CustomSkin");
  EXPECT_EQ(Sprites(), (Strings{"body", "hair_short", "tee"}));
  const Engine::Color hair = material->GetColor("_HairColor");
  // Green in #102030 is 0x20, 32 of 255 or about 0.125; the tolerance covers float rounding.
  EXPECT_NEAR(hair.g, 0x20 / 255.f, 1e-4);
  EXPECT_EQ(material->GetColor("_TopColor"), Engine::Color::White());  // no "#": white
  const size_t skinSize = avatar->GetSkeleton()->GetSkin()->Entries().size();
  window->RefreshCharacterAppearance(avatar);
  EXPECT_EQ(avatar->GetSkeleton()->GetSkin()->Entries().size(), skinSize);  // painting twice: the same set

  // Another hair: the composed skin is rebuilt, nothing of the old hair stays.
  Account().CharacterEquipment[0].SlotValue = "Hair_Uni_002";
  window->RefreshCharacterAppearance(avatar);
  EXPECT_EQ(Sprites(), (Strings{"body", "hair_long", "tee"}));
}

TEST_F(CharacterCustomizationTest, APieceNotInTheListIsLoggedAndTheOtherSlotsArePainted) {
  Account().CharacterSex = Sex::Male;
  window->Initialize();
  Account().CharacterEquipment = {{GearSlot::Hair, "Hair_Female_001", "#FFFFFF"}, {GearSlot::Top, "Top_Uni_001", "#FFFFFF"}};
  TestSupport::LogCapture log;
  // The male lists do not hold the female hair, so its slot keeps no attachment. Painting goes on
  // after the failure, and the top, which comes later in the outfit, still appears.
  window->RefreshCharacterAppearance(avatar);
  EXPECT_TRUE(log.Contains("Could not find gear for player. Id: Hair_Female_001"));
  EXPECT_EQ(Sprites(), (Strings{"body", "-", "tee"}));
}

TEST_F(CharacterCustomizationTest, EmptyPaletteOrListSkipsThatSlotInTheRandomOutfit) {
  Account().CharacterSex = Sex::Female;
  window->ShoesColors.clear();
  window->RefreshSlotList();
  // The list is erased after the refresh, which would fill it again. RandomizeGear then skips Legs
  // for want of a list and Shoes for want of a colour; four slots remain, with the skull still
  // last although it has no palette.
  window->SlotToGearList.erase(GearSlot::Legs);
  window->RandomizeGear();
  std::vector<GearSlot> slots;
  for (const auto& e : Account().CharacterEquipment) slots.push_back(e.SlotType);
  EXPECT_EQ(slots, (std::vector<GearSlot>{GearSlot::Hair, GearSlot::Face, GearSlot::Top, GearSlot::Skull}));
  EXPECT_EQ(Account().CharacterEquipment.back().SlotValue, "Skull_Female_001");
}

TEST_F(CharacterCustomizationTest, NewGearRebuildsTheLists) {
  Account().CharacterSex = Sex::Male;
  window->Initialize();
  EXPECT_EQ(Ids(GearSlot::Hair).size(), 1u);
  ownsUniHair = true;
  // The hair is owned by now, yet the count stays at 1: an id that is not gear causes no rebuild,
  // and a change of ownership alone does not reach the lists.
  window->HandleItemAdded("Coins", 5);
  EXPECT_EQ(Ids(GearSlot::Hair).size(), 1u);
  window->HandleItemAdded("Hair_Uni_002", 1);
  EXPECT_EQ(Ids(GearSlot::Hair).size(), 2u);
}

TEST_F(CharacterCustomizationTest, TheFacePiecesColourPaintsTheSkin) {
  struct Case {
    const char* saved;
    Engine::Color expected;
  };
  // In #8D5524 the pairs are 141, 85 and 36, each divided by 255. FF in the second case gives
  // exactly 1.
  const Case cases[] = {
      {"#8D5524", {0x8D / 255.f, 0x55 / 255.f, 0x24 / 255.f, 1}},
      {"#FFDBAC", {1, 0xDB / 255.f, 0xAC / 255.f, 1}},
      {"8D5524", Engine::Color::White()},  // without "#" nothing parses: white, never black
      {"", Engine::Color::White()},
  };
  Account().CharacterSex = Sex::Male;
  window->Initialize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    // The face is the only piece in the outfit, so no other slot can be the source of the skin
    // colour.
    Account().CharacterEquipment = {{GearSlot::Face, "Face_Uni_001", c.saved}};
    window->RefreshCharacterAppearance(avatar);
    const Engine::Color skin = material->GetColor("_SkinColor");
    EXPECT_NEAR(skin.r, c.expected.r, 1e-4);
    EXPECT_NEAR(skin.g, c.expected.g, 1e-4);
    EXPECT_NEAR(skin.b, c.expected.b, 1e-4);
  }
  // The face colour is the skin's alone: the hair keeps its own.
  Account().CharacterEquipment = {{GearSlot::Face, "Face_Uni_001", "#8D5524"}, {GearSlot::Hair, "Hair_Male_001", "#102030"}};
  window->RefreshCharacterAppearance(avatar);
  EXPECT_NEAR(material->GetColor("_HairColor").r, 0x10 / 255.f, 1e-4);
  EXPECT_NEAR(material->GetColor("_SkinColor").r, 0x8D / 255.f, 1e-4);
}

}  // namespace
