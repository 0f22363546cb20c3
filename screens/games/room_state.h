#pragma once
// What one room of the games page shows this frame, worked out from the game
// state alone: the cycle fill, the status word, the next purchase and whether
// the balance covers it, the milestone bar, the editor's offer and the unlock
// price. The page computes it for each room in view and then writes the
// widgets from it (generators_panel.cpp); nothing here touches a widget.
#include <cstdint>
#include <string>

namespace Scripts {
class GeneratorSlot;
class ItemInstance;
}  // namespace Scripts

namespace Scripts::UI {

enum class RoomStatus : int { Idle = 0, Streaming, CreatingVideo, Recording, Editing, Uploading };

// The status word a player reads ("" while idle).
const char* StatusWord(RoomStatus status);

// The hire offer of a room: shown while its editor is owned and the room is
// bought and not yet automated; lit once the editor's rank reaches the
// room's level less one and the balance covers the price.
struct AutomateOffer {
  bool Shown = false;
  bool Lit = false;
};

struct RoomState {
  float Fill = 0;   // the cycle's fill, 0 to 1
  bool Idle = true;  // no cycle runs
  RoomStatus Status = RoomStatus::Idle;
  double Revenue = 0;   // one cycle's pay
  double Price = 0;     // of the next purchase (the buy-amount preference applies)
  uint32_t Levels = 0;  // the next purchase adds
  bool CanAfford = false;
  bool UpgradeOpen = false;  // the buy button takes taps
  // The milestone bar: levels owned, and owned plus an affordable purchase.
  float MilestoneOwned = 1, MilestoneWithPurchase = 1;
  AutomateOffer Automate;
  double UnlockPrice = 0;  // only for a locked room (level 0)
};

// `editor`: the player's copy of the room's editor, or null.
AutomateOffer ComputeAutomateOffer(const GeneratorSlot& slot, double balance, const ItemInstance* editor);
// `inEvent`: an event world is loaded; `upgradeUnlocked`: the tutorial has
// released the buy button.
RoomState ComputeRoomState(const GeneratorSlot& slot, double balance, const ItemInstance* editor, bool inEvent,
                           bool upgradeUnlocked);

// The price as its text shows it, without the currency: "Free!" for 0.
std::string PriceNumberText(double price);

}  // namespace Scripts::UI
