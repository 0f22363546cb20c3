#pragma once
// LevelUpScreen: the first step after a prestige has reloaded the world. The
// player's avatar, name and new level appear while the subscriber count rises
// with the counter the screen's animation carries up; a flash to white brings
// the level-up text, and a tap fades to black and ends the step.
//
// The animation's named events drive the presentation. A screen without its
// animation data plays the same events on the same timeline, so the step
// always ends with the player's tap.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "screens/window.h"

namespace Scripts::UI {

class LevelUpScreen : public Window {
  VH_COMPONENT(LevelUpScreen, Window)

 public:
  Engine::Handle<Engine::SkeletonGraphic> Animation;  // the screen's own animation
  Engine::Handle<Engine::SkeletonGraphic> Vidling;    // the player's avatar
  Engine::Handle<Engine::TextLabel> VidlingName, Level, SubCount, TapToContinue, LevelUpText;
  Engine::Handle<Engine::Image> FullScreenFade;
  // The vertical range of the counter's parent: at the bottom it shows the
  // old total, at the top the new one.
  float SubCounterMinY = -200, SubCounterMaxY = 200;
  // The animation's bone the counter's parent rides on.
  std::string CounterBone = "counter";
  VH_FIELDS(LevelUpScreen, SubCounterMinY, SubCounterMaxY, CounterBone)

  int32_t PreviousTotalSubs = 0, NewTotalSubs = 0;
  std::function<void()> OnDone;
  bool backgroundClicked = false;

  void Initialize() override;
  // A tap is only remembered; the tap wait at the end reads it.
  void BackgroundClicked() override { backgroundClicked = true; }
  void OnDestroy() override;

  // Runs the presentation; the caller shows the window first and closes it in
  // onDone (which may be empty).
  void DoAnimation(int32_t previousTotalSubs, int32_t newTotalSubs, std::function<void()> onDone);
  // Developers: opens the screen and counts 0 to 100, closing it at the end.
  void TestShow();

  // The count shown with the counter's parent at `y`: the old total at the
  // bottom of the range, the new at its top, never outside the two. Equal
  // bounds show the new total.
  static double CounterValue(float y, float minY, float maxY, int32_t previous, int32_t next);
  bool WhiteFlashRan() const { return whiteFlash_; }
  // The presentation has reached its tap wait.
  bool WaitingForTap() const { return waitingForTap_; }

  static LevelUpScreen* Build(Engine::SceneObject* windowLayer);

 private:
  void HandleEvent(std::string_view name);
  void FollowCounter();
  Engine::Routine CountUp(uint64_t run);
  Engine::Routine EventsWithoutAnimation(uint64_t run);
  Engine::Routine FlashAndWait(uint64_t run);
  void Finish();

  bool whiteFlash_ = false;
  bool waitingForTap_ = false;
  uint64_t run_ = 0;  // bumped per presentation, so a late event of the last one does nothing
  int counterBoneIndex_ = -2;  // -2: not looked up yet; -1: the data has no such bone
  double shownCount_ = -1;
};

}  // namespace Scripts::UI
