#pragma once
// The avatar's body and outfit as the account record keeps them.
#include <string>

#include "engine/fields/enum_names.h"
#include "engine/fields/fields.h"

namespace Scripts {

enum class Sex { INVALID = 0, Male = 1, Female = 2, Uni = 3 };
VH_ENUM_NAMES(Sex, INVALID, Male, Female, Uni)

// There is no slot 6: the number was retired with an old slot and saved
// outfits still carry the others' numbers.
enum class GearSlot { INVALID = 0, Hair = 1, Face = 2, Skull = 3, Top = 4, Legs = 5, Shoes = 7 };
VH_ENUM_NAMES(GearSlot, INVALID, Hair, Face, Skull, Top, Legs, Shoes)

struct GearSlotData {
  GearSlot SlotType = GearSlot::INVALID;
  std::string SlotValue;  // gear item id
  std::string Color;      // "#RRGGBB", upper-case hex

  VH_FIELDS(GearSlotData, SlotType, SlotValue, Color)
};

// "#" followed by six upper-case hexadecimal digits.
bool IsGearColorText(const std::string& color);
// The colour as saved: "#" plus six upper-case hex digits of (r, g, b).
std::string GearColorText(int r, int g, int b);

}  // namespace Scripts
