#pragma once
// CharacterCustomization: the owner's avatar and its saved outfit. The window
// holds, per gear slot, the pieces the chosen sex may wear (owned ones and
// the defaults); it fills an empty outfit, draws a random one, and paints the
// saved outfit onto any avatar graphic. Its screen comes later; everyone
// else reaches the painting through the window.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/config/config_tables.h"
#include "backend/records/gear_slot_data.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "screens/window.h"

namespace Scripts {

// A piece the avatar may wear: owned (with its rank and cards) or a default.
struct GearPiece {
  const Configs::ItemDefinition* Definition = nullptr;
  std::string ItemId;
  int Rank = 0;
  int ItemCount = 1;
};

// Where gear definitions and ownership come from (the configuration and the
// inventory unless a test or a later service sets them).
struct CharacterCustomizationCalls {
  std::function<const Configs::ConfigTables*()> GearConfig;
  // The owned instance of a gear id, if the player owns it.
  std::function<std::optional<GearPiece>(const std::string& id)> OwnedGear;
};

class CharacterCustomization : public UI::Window {
  VH_COMPONENT(CharacterCustomization, UI::Window)

 public:
  std::vector<GearSlot> CategoryOrder{GearSlot::Hair, GearSlot::Face, GearSlot::Skull,
                                      GearSlot::Top,  GearSlot::Legs, GearSlot::Shoes};
  std::vector<Engine::Color> HairColors, SkinColors, TopColors, LegsColors, ShoesColors;
  std::vector<GearSlotData> OldMale, OldFemale;
  Engine::Handle<Engine::SkeletonGraphic> Avatar;  // the window's own avatar
  VH_FIELDS(CharacterCustomization, CategoryOrder, HairColors, SkinColors, TopColors, LegsColors, ShoesColors, OldMale,
            OldFemale, Avatar)

  std::map<GearSlot, std::vector<GearPiece>> SlotToGearList;

  static CharacterCustomizationCalls& Calls() {
    static CharacterCustomizationCalls calls;
    return calls;
  }

  void Initialize() override;
  void OnDestroy() override;

  void RefreshCharacterAppearance(Engine::SkeletonGraphic* character);
  // The saved entry of a slot, added from configuration when missing; nullptr when no piece fits.
  GearSlotData* GetCurrentGear(GearSlot slot);
  void RefreshSlotList();
  void RandomizeGear();
  void HandleItemAdded(const std::string& id, int amount);
  // The window's lists and avatar (its screen redraws here).
  virtual void RefreshUi();

  // The palette of a slot (nullptr for slots without colour).
  const std::vector<Engine::Color>* PaletteFor(GearSlot slot) const;
  static const char* ColorPropertyFor(GearSlot slot);
  static std::string SlotSkinPrefix(GearSlot slot);

 private:
  void InitCharacterEquipment();
  const Configs::ConfigTables* Tables() const;
  Orrindale::ListenerToken itemAdded_;
};

}  // namespace Scripts
