/*
 * Keeps the account's outfit, works out which gear can be worn, and dresses a skeleton with it.
 * The order in Initialize matters: the sex is settled first because it filters the gear, the gear
 * list is built next because a random outfit draws from it, and the avatar is dressed last.
 * SlotToGearList is the shared state, rebuilt when gear enters the inventory and read when an
 * outfit is drawn or applied. The outfit itself lives in the account record and is changed there
 * in place.
 */
#include "presentation/character_customization.h"

#include <algorithm>
#include <cctype>

#include "backend/config/config.h"
#include "backend/save_game.h"
#include "core/inventory.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/fields/math_codecs.h"

namespace Scripts {
namespace {
// Null while no account data is loaded, so callers test it. The pointer leads into SaveGame's own
// record, so a write through it changes that record directly.
GlobalData* Account() { return SaveGame::GlobalData ? &*SaveGame::GlobalData : nullptr; }

// Clamps before scaling, so 1.2 gives 255 and not 306; 0.5 gives 127.5, which rounds to 128.
std::string ColorText(Engine::Color c) {
  auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  return GearColorText(channel(c.r), channel(c.g), channel(c.b));
}

bool Wearable(const Configs::ItemDefinition& d, Sex sex) { return d.GearSex == sex || d.GearSex == Sex::Uni; }
}  // namespace

// A GearConfig hook, when set, fully replaces the loaded config: even a null from it is returned
// as it is.
const Configs::ConfigTables* CharacterCustomization::Tables() const {
  if (Calls().GearConfig) return Calls().GearConfig();
  return Configs::Config::Instance();
}

// Null means the slot has no colours to choose from, which makes RandomizeGear leave it out of its
// draw.
const std::vector<Engine::Color>* CharacterCustomization::PaletteFor(GearSlot slot) const {
  switch (slot) {
    case GearSlot::Hair: return &HairColors;
    case GearSlot::Face: return &SkinColors;
    case GearSlot::Top: return &TopColors;
    case GearSlot::Legs: return &LegsColors;
    case GearSlot::Shoes: return &ShoesColors;
    default: return nullptr;
  }
}

// Covers the same slots as PaletteFor. For the others the null only skips the tinting; their skin
// is still added.
const char* CharacterCustomization::ColorPropertyFor(GearSlot slot) {
  switch (slot) {
    case GearSlot::Hair: return "_HairColor";
    case GearSlot::Face: return "_SkinColor";
    case GearSlot::Top: return "_TopColor";
    case GearSlot::Legs: return "_LegsColor";
    case GearSlot::Shoes: return "_ShoesColor";
    default: return nullptr;
  }
}

// The lambda takes an unsigned char because tolower is undefined for negative values other than
// EOF.
std::string CharacterCustomization::SlotSkinPrefix(GearSlot slot) {
  std::string name(Engine::EnumName(slot));
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}

void CharacterCustomization::Initialize() {
  Window::Initialize();
  // Uni is meaningful for gear only. An account with that or any other value becomes Male, since
  // the presets and the skull are chosen between two sexes.
  if (GlobalData* account = Account(); account && account->CharacterSex != Sex::Male && account->CharacterSex != Sex::Female)
    account->CharacterSex = Sex::Male;
  RefreshSlotList();
  InitCharacterEquipment();
  RefreshUi();
  if (auto* avatar = Avatar.Get()) RefreshCharacterAppearance(avatar);
  // The stored subscription doubles as a guard, so a repeated Initialize does not subscribe twice.
  if (auto* inventory = Inventory::Instance(); inventory && !itemAdded_)
    itemAdded_ = inventory->ItemAddedToInventory += [this](const std::string& id, int amount) { HandleItemAdded(id, amount); };
}

// The handler captures this window, so it has to be removed before the window goes away.
void CharacterCustomization::OnDestroy() {
  if (auto* inventory = Inventory::Instance(); inventory && itemAdded_) inventory->ItemAddedToInventory -= itemAdded_;
  Window::OnDestroy();
}

void CharacterCustomization::RefreshUi() {}

// The list is cleared first, so without tables or an account it ends up empty. Its entries point
// at definitions inside the tables and are usable only as long as those stay in place.
void CharacterCustomization::RefreshSlotList() {
  SlotToGearList.clear();
  const Configs::ConfigTables* tables = Tables();
  GlobalData* account = Account();
  if (!tables || !account) return;
  // Walking GearOrder gives each slot's list the configured order; ids without a definition are
  // passed over.
  for (const std::string& id : tables->GearOrder) {
    auto it = tables->Gear.find(id);
    if (it == tables->Gear.end() || !Wearable(it->second, account->CharacterSex)) continue;
    // Owned gear keeps the details the hook returned, with definition and id set here. Gear that
    // is not owned is listed only if it is a default piece.
    std::optional<GearPiece> piece = Calls().OwnedGear ? Calls().OwnedGear(id) : std::nullopt;
    if (piece) {
      piece->Definition = &it->second;
      piece->ItemId = id;
    } else if (it->second.GearIsDefault) {
      piece = GearPiece{&it->second, id, 0, 1};
    } else {
      continue;
    }
    SlotToGearList[it->second.GearSlot].push_back(*piece);
  }
}

// May write: if the outfit has no entry for the slot, the first wearable piece in GearOrder is
// added in "#FFFFFF". The returned pointer leads into the outfit vector, so a later call that adds
// an entry can invalidate it.
GearSlotData* CharacterCustomization::GetCurrentGear(GearSlot slot) {
  GlobalData* account = Account();
  if (!account) return nullptr;
  for (GearSlotData& entry : account->CharacterEquipment)
    if (entry.SlotType == slot) return &entry;
  if (const Configs::ConfigTables* tables = Tables()) {
    for (const std::string& id : tables->GearOrder) {
      auto it = tables->Gear.find(id);
      if (it == tables->Gear.end() || it->second.GearSlot != slot || !Wearable(it->second, account->CharacterSex)) continue;
      account->CharacterEquipment.push_back({slot, id, "#FFFFFF"});
      return &account->CharacterEquipment.back();
    }
  }
  Engine::Log::ErrorF("No gear for slot: {0} - {1}", Engine::EnumName(account->CharacterSex),
                      Engine::EnumName(slot));
  return nullptr;
}

// An outfit that already has entries is left untouched. An empty one takes the preset for the sex,
// or a random draw if that preset is empty.
void CharacterCustomization::InitCharacterEquipment() {
  GlobalData* account = Account();
  if (!account || !account->CharacterEquipment.empty()) return;
  if (account->CharacterSex == Sex::Male && !OldMale.empty()) account->CharacterEquipment = OldMale;
  else if (account->CharacterSex == Sex::Female && !OldFemale.empty()) account->CharacterEquipment = OldFemale;
  else RandomizeGear();
  // Makes the skull match the sex whatever the preset held; GetCurrentGear may add the entry
  // first.
  if (GearSlotData* skull = GetCurrentGear(GearSlot::Skull))
    skull->SlotValue = account->CharacterSex == Sex::Male ? "Skull_Male_001" : "Skull_Female_001";
}

void CharacterCustomization::RandomizeGear() {
  GlobalData* account = Account();
  if (!account) return;
  std::vector<GearSlotData> outfit;
  for (GearSlot slot : {GearSlot::Hair, GearSlot::Face, GearSlot::Top, GearSlot::Legs, GearSlot::Shoes}) {
    // An empty palette or slot list would have nothing to draw from: the slot is left out.
    const std::vector<Engine::Color>* palette = PaletteFor(slot);
    auto list = SlotToGearList.find(slot);
    if (!palette || palette->empty() || list == SlotToGearList.end() || list->second.empty()) {
      Engine::Log::WarningF("Random outfit: nothing to draw for slot {}", Engine::EnumName(slot));
      continue;
    }
    GearSlotData entry;
    entry.SlotType = slot;
    // The index is used unchecked, so Range must exclude its upper bound: with 4 colours the draw
    // has to stay within 0 to 3.
    entry.Color = ColorText((*palette)[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(palette->size())))]);
    entry.SlotValue = list->second[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(list->second.size())))].ItemId;
    outfit.push_back(std::move(entry));
  }
  // The skull is added outside the loop because it has no palette and would be skipped there; the
  // sex alone decides it.
  outfit.push_back({GearSlot::Skull, account->CharacterSex == Sex::Male ? "Skull_Male_001" : "Skull_Female_001", ""});
  account->CharacterEquipment = std::move(outfit);
  RefreshUi();
}

// The amount does not matter, as the whole list is rebuilt; items that are not gear are ignored.
void CharacterCustomization::HandleItemAdded(const std::string& id, int) {
  const Configs::ConfigTables* tables = Tables();
  if (!tables || !tables->Gear.contains(id)) return;
  RefreshSlotList();
  RefreshUi();
}

// Collects the skins of all worn pieces in one new skin, so nothing from the previous outfit
// remains in it. A slot whose piece is missing from SlotToGearList is logged and left out, and the
// rest is still applied.
void CharacterCustomization::RefreshCharacterAppearance(Engine::SkeletonGraphic* character) {
  if (!character || !character->GetSkeleton()) return;
  Engine::Skeletal::Skeleton& skeleton = *character->GetSkeleton();
  auto skin = std::make_shared<Engine::Skeletal::Skin>("CustomSkin");
  Engine::Material* material = character->GetMaterial().get();
  for (GearSlot slot : CategoryOrder) {
    GearSlotData* entry = GetCurrentGear(slot);
    if (!entry) continue;
    auto list = SlotToGearList.find(slot);
    const GearPiece* piece = nullptr;
    if (list != SlotToGearList.end())
      for (const GearPiece& p : list->second)
        if (p.ItemId == entry->SlotValue) {
          piece = &p;
          break;
        }
    if (!piece || !piece->Definition) {
      Engine::Log::Error("Could not find gear for player. Id: " + entry->SlotValue);
      continue;
    }
    if (const char* property = ColorPropertyFor(slot); property && material) {
      // Only "#" and hexadecimal digits parse; anything else paints white.
      Engine::Color c = Engine::Color::White();
      if (entry->Color.empty() || entry->Color[0] != '#' || !Engine::Fields::ParseHexColor(entry->Color, c))
        c = Engine::Color::White();
      material->SetColor(property, c);
    }
    // A Hair piece with the SkinName "Short" is looked up as "hair:Short". If the skeleton has no
    // such skin, nothing is added for the slot, though its colour is already set.
    const std::string skinName = SlotSkinPrefix(slot) + ":" + piece->Definition->SkinName;
    if (const auto* found = skeleton.Data().FindSkin(skinName)) skin->AddSkin(*found);
  }
  // The setup pose is taken with the new skin already in place, and ApplyPose comes last so that
  // it carries both changes.
  skeleton.SetSkin(skin);
  skeleton.SetToSetupPose();
  character->ApplyPose();
}

}  // namespace Scripts
