#pragma once
// SubCounterScreen: the second step after a prestige. The run's views fly in
// ten sprayed batches into the subscriber counter, which counts up the
// subscribers gained and ends on the new total; a tap closes it.
//
// Sprays end in any case (a world load clears them and runs their finish
// actions), and the wait for them is bounded as well, so the counter always
// reaches its tap prompt.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"

namespace Scripts::UI {

// The counter's arithmetic: the views leave in equal batches, and each batch
// brings its share of the subscribers in three icons.
class SubCounterBatches {
 public:
  static constexpr int Batches = 10;
  static constexpr int IconsPerBatch = 3;

  SubCounterBatches(int32_t previousTotalSubs, int32_t newTotalSubs, double views);

  // One batch leaves: the views still to show (a rest below 10 shows as 0).
  double TakeBatch();
  // One icon arrives: the subscribers counted so far, to the nearest whole
  // number (halves to the even neighbour).
  double Arrive();

  double RemainingViews() const { return remainingViews_; }
  double CountedSubs() const { return countedSubs_; }
  double ViewsPerBatch() const { return viewsPerBatch_; }
  double SubsPerIcon() const { return subsPerBatch_ / IconsPerBatch; }

 private:
  double viewsPerBatch_ = 0;
  double subsPerBatch_ = 0;
  double remainingViews_ = 0;
  double countedSubs_ = 0;
};

class SubCounterScreen : public Window {
  VH_COMPONENT(SubCounterScreen, Window)

 public:
  Engine::Handle<Engine::TextLabel> SubText, ViewText, SubsAwarded, TapToContinue;
  Engine::Handle<Engine::Image> SubIcon, ViewIcon;
  // Where the icons fly from and to.
  Engine::Handle<Engine::SceneObject> ViewLerpPosition, SubLerpPosition;
  std::string SubMessageBeforeEnd = "Subs Gained";
  std::string SubMessageAtEnd = "Total Subs";
  // Longest wait for the last sprays to land; theirs take about a second.
  float SprayWaitLimit = 5;
  VH_FIELDS(SubCounterScreen, SubMessageBeforeEnd, SubMessageAtEnd, SprayWaitLimit)

  bool backgroundClicked = false;

  void Initialize() override;
  void UpdateIfOpen(float dt) override { Window::UpdateIfOpen(dt); }
  void BackgroundClicked() override { backgroundClicked = true; }
  void OnDestroy() override;

  // Runs the counter; the window closes itself before onDone (which may be empty).
  void DoAnimation(int32_t previousTotalSubs, int32_t newTotalSubs, double views, std::function<void()> onDone);
  // Developers: the level-up screen with (35, 200), then the counter with
  // (35, 200, 1000000).
  void TestShow();

  int ActiveSprays() const { return activeSprays_; }
  // The batches have landed and the caption shows the total: a tap now closes it.
  bool WaitingForTap() const { return waitingForTap_; }

  static SubCounterScreen* Build(Engine::SceneObject* windowLayer);

 private:
  Engine::Routine Count(uint64_t run, int32_t previous, int32_t next, double views);
  void PunchSubs();
  void PunchViews();
  void SprayBatch(uint64_t run);
  void IconArrived(uint64_t run);
  void Finish();

  std::function<void()> onDone_;
  // The running counter's; late arrivals of an earlier one find another run number.
  std::optional<SubCounterBatches> batches_;
  int activeSprays_ = 0;
  bool punchingSubs_ = false;
  bool punchingViews_ = false;
  bool waitingForTap_ = false;
  double sprayDeadline_ = 0;
  uint64_t run_ = 0;
};

}  // namespace Scripts::UI
