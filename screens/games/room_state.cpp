/*
 * Turns a generator slot, the balance, the editor's card and two flags into the plain values a
 * room shows. ComputeRoomState settles the cycle fill and idle flag first, because the status is
 * derived from them, then fills in the purchase, the milestone bar and the hire offer. Both
 * Compute functions dereference the slot's SaveData unchecked, so it must be set beforehand.
 */
#include "screens/games/room_state.h"

#include <algorithm>
#include <optional>

#include "core/generators.h"
#include "core/item_instance.h"
#include "toolkit/orr_format.h"

namespace Scripts::UI {

namespace {

// Fractions of the span from the milestone reached to the next one, in
// single precision as the bar is drawn.
float SpanFraction(uint32_t from, uint32_t to, uint32_t level) {
  // With from 10, to 25 and level 16 this is 6 / 15 = 0.4.
  return std::clamp(static_cast<float>(level - from) / static_cast<float>(to - from), 0.f, 1.f);
}

RoomStatus StatusOf(bool idle, bool inEvent, float time, double ratio) {
  if (idle) return RoomStatus::Idle;
  if (inEvent) return RoomStatus::Streaming;
  // A cycle under two seconds gets this one word whatever its ratio; a 10 second cycle at progress
  // 5 has ratio 0.5 and reads as Editing.
  if (time < 2) return RoomStatus::CreatingVideo;
  if (ratio < 0.4) return RoomStatus::Recording;
  if (ratio < 0.75) return RoomStatus::Editing;
  return RoomStatus::Uploading;
}

}  // namespace

const char* StatusWord(RoomStatus status) {
  switch (status) {
    case RoomStatus::Idle: return "";
    case RoomStatus::Streaming: return "Streaming";
    case RoomStatus::CreatingVideo: return "Creating Video";
    case RoomStatus::Recording: return "Recording";
    case RoomStatus::Editing: return "Editing";
    case RoomStatus::Uploading: return "Uploading";
  }
  return "";
}

AutomateOffer ComputeAutomateOffer(const GeneratorSlot& slot, double balance, const ItemInstance* editor) {
  const GeneratorSaveData& save = *slot.SaveData;
  if (!editor || save.Automated || save.Level == 0) return {};
  return {true, editor->Rank >= slot.AutomationManagerLevel() - 1 && slot.AutomationCost() <= balance};
}

RoomState ComputeRoomState(const GeneratorSlot& slot, double balance, const ItemInstance* editor, bool inEvent,
                           bool upgradeUnlocked) {
  const GeneratorSaveData& save = *slot.SaveData;
  RoomState s;
  const float time = slot.GetProductionTime();
  const double ratio = time > 0 ? save.ProductionProgress / time : 0;
  s.Revenue = slot.GetSingleTickRevenue();
  if (save.Clicked || save.Automated) {
    // A cycle under a quarter second shows full once it has progress: time 0.2 and progress 0.05
    // give ratio 0.25 but Fill 1.
    s.Fill = (time < 0.25f && ratio > 0) ? 1.f : static_cast<float>(std::min(ratio, 1.0));
    s.Idle = false;
  }
  s.Status = StatusOf(s.Idle, inEvent, time, ratio);

  const LevelPurchaseData purchase = slot.GetLevelPurchaseData();
  s.Price = purchase.Price;
  s.Levels = purchase.Levels;
  s.CanAfford = balance >= s.Price;
  s.UpgradeOpen = s.CanAfford && upgradeUnlocked;

  // Without a next milestone both bar values keep their default of 1, a full bar.
  if (const std::optional<Milestone> next = slot.GetNextMilestone()) {
    const uint32_t prev = slot.GetMilestone().first;
    s.MilestoneOwned = SpanFraction(prev, next->first, save.Level);
    // An unaffordable purchase adds 0, so both values match. With milestones 10 and 25, level 16
    // and 5 affordable levels they are 0.4 and 11 / 15.
    s.MilestoneWithPurchase = SpanFraction(prev, next->first, save.Level + (s.CanAfford ? s.Levels : 0));
  }

  s.Automate = ComputeAutomateOffer(slot, balance, editor);
  if (save.Level == 0) s.UnlockPrice = slot.GetLevelPurchaseData(1).Price;
  return s;
}

std::string PriceNumberText(double price) {
  return price == 0 ? std::string("Free!") : Orrindale::Orr::FormatDouble(price, 4, 2, " ", false);
}

}  // namespace Scripts::UI
