// Animation state: when events, completion, queued entries and callbacks
// happen, and what the pose is.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/skeleton/animation_state.h"
#include "tests/support/test_support.h"
#include "tests/ui/skeleton_fixture.h"

namespace {
using namespace Engine::Skeletal;

// Turns callbacks into a flat list of text lines, so a test compares order and timing in one go.
// Event and Complete are hooked for the whole state, while Start and End are hooked per entry
// through Watch, so an entry that is not watched gives no start or end line. The lambdas capture
// this, so a copied Recorder would still write into the one that was constructed.
class Recorder {
 public:
  explicit Recorder(AnimationState& s) : state_(s) {
    s.Event = [this](TrackEntry& e, const EventKey& k, std::string_view name) {
      Add(fmt::format("{} {}{}{}", e.Name(), name, k.String.empty() ? "" : ":", k.String));
    };
    // Assigning here replaces any listener the state had before, so a test that needs its own
    // state-wide Complete can't combine it with a Recorder. An entry's own Complete remains free
    // to use.
    s.Complete = [this](TrackEntry& e) { Add(e.Name() + " complete"); };
  }
  void Watch(TrackEntry* e) {
    e->Start = [this](TrackEntry& x) { Add(x.Name() + " start"); };
    e->End = [this](TrackEntry& x) { Add(x.Name() + " end"); };
  }
  // Steps and returns what happened, each line prefixed by the time after the step.
  std::vector<std::string> Run(int steps, float dt) {
    // Lines added between two runs, such as callbacks fired directly by a call in the test body,
    // are dropped here and never appear in a result.
    lines_.clear();
    for (int i = 0; i < steps; ++i) {
      // The clock moves before Update, so lines carry the time at the end of the step. It adds the
      // raw dt and ignores TimeScale, so it can run ahead of TrackTime.
      time_ += dt;
      state_.Update(dt);
    }
    return lines_;
  }
  void Add(const std::string& what) { lines_.push_back(fmt::format("{:.2f} {}", time_, what)); }

 private:
  AnimationState& state_;
  std::vector<std::string> lines_;
  float time_ = 0;
};

using Lines = std::vector<std::string>;

// An event fires in the frame that moves past its key. The key at 0 therefore shows at 0.25, and
// the key at 0.5 shows at 0.75, not in the frame that ends on 0.50. Completion differs: the frame
// ending exactly on 1.00 already reports it, and the next loop's key at 0 follows at 1.25.
TEST(SkeletonAnimation, LoopingEventsAndCompletionPerLoop) {
  auto data = SkeletonTest::LoadFigure();
  AnimationState state(data);
  Recorder r(state);
  r.Watch(state.SetAnimation(0, "WalkLoop", true));
  EXPECT_EQ(r.Run(8, 0.25f), (Lines{"0.25 WalkLoop start", "0.25 WalkLoop step:left", "0.75 WalkLoop step:right",
                                    "1.00 WalkLoop complete", "1.25 WalkLoop step:left", "1.75 WalkLoop step:right",
                                    "2.00 WalkLoop complete"}));
}

// Dab lasts 0.5 s and has a key at exactly 0.5. No later frame could move past that key, so the
// frame that reaches the end fires it, ahead of the completion. The two further steps add nothing,
// although the entry stays current.
TEST(SkeletonAnimation, OneShotFiresItsEndEventThenCompletesOnce) {
  auto data = SkeletonTest::LoadFigure();
  AnimationState state(data);
  Recorder r(state);
  r.Watch(state.SetAnimation(0, "Dab", false));
  EXPECT_EQ(r.Run(4, 0.25f), (Lines{"0.25 Dab start", "0.25 Dab begin", "0.50 Dab done", "0.50 Dab complete"}));
  EXPECT_TRUE(state.GetCurrent(0)->IsComplete());
}

// One step of 2.1 s spans two whole loops and 0.1 s of a third. Each whole loop gives left, right
// and complete, and the remainder gives one more left. All lines read 2.10 because they come from
// a single Update.
TEST(SkeletonAnimation, ALongFrameFiresEverythingInOrder) {
  auto data = SkeletonTest::LoadFigure();
  AnimationState state(data);
  Recorder r(state);
  state.SetAnimation(0, "WalkLoop", true);
  EXPECT_EQ(r.Run(1, 2.1f), (Lines{"2.10 WalkLoop step:left", "2.10 WalkLoop step:right", "2.10 WalkLoop complete",
                                   "2.10 WalkLoop step:left", "2.10 WalkLoop step:right", "2.10 WalkLoop complete",
                                   "2.10 WalkLoop step:left"}));
}

// Both 0 and -1 resolve to the end of the previous entry, here 0.5 s. Delay holds the resolved
// time after the call, not the argument.
TEST(SkeletonAnimation, QueueAfterTheEndWithDelayZeroOrLess) {
  for (float delay : {0.f, -1.f}) {
    auto data = SkeletonTest::LoadFigure();
    AnimationState state(data);
    Recorder r(state);
    r.Watch(state.SetAnimation(0, "Dab", false));
    TrackEntry* walk = state.AddAnimation(0, "WalkLoop", true, delay);
    r.Watch(walk);
    EXPECT_FLOAT_EQ(walk->Delay, 0.5f);
    // The hand-over at 0.50 happens inside the frame that completes Dab: Dab ends, then WalkLoop
    // starts with no time left over. Its key at 0 has to wait for the step to 0.75.
    EXPECT_EQ(r.Run(3, 0.25f), (Lines{"0.25 Dab start", "0.25 Dab begin", "0.50 Dab done", "0.50 Dab complete",
                                      "0.50 Dab end", "0.50 WalkLoop start", "0.75 WalkLoop step:left"}))
        << delay;
    EXPECT_EQ(state.GetCurrent(0), walk);
  }
}

// For a looping entry the wait runs to the end of the loop now playing. At 1.25 s the second 1 s
// loop is under way, so the delay becomes 2.0, counted from the entry's start and not from the
// moment of queueing.
TEST(SkeletonAnimation, QueueAfterALoopWaitsForTheLoopsEnd) {
  auto data = SkeletonTest::LoadFigure();
  AnimationState state(data);
  state.SetAnimation(0, "WalkLoop", true);
  state.Update(1.25f);
  TrackEntry* dab = state.AddAnimation(0, "Dab", false, -1);
  EXPECT_FLOAT_EQ(dab->Delay, 2.f);
  state.Update(0.5f);
  EXPECT_EQ(state.GetCurrent(0)->Name(), "WalkLoop");
  state.Update(0.5f);  // 2.25: the hand-over at 2.0 left 0.25 s for Dab
  ASSERT_EQ(state.GetCurrent(0), dab);
  EXPECT_FLOAT_EQ(dab->TrackTime, 0.25f);
}

// A positive delay counts from the start of the previous entry and may cut it short. Dab gives way
// at 0.25, before its half second is up, so neither its done event nor its completion is reported.
TEST(SkeletonAnimation, PositiveDelayCutsThePreviousEntry) {
  auto data = SkeletonTest::LoadFigure();
  AnimationState state(data);
  Recorder r(state);
  state.SetAnimation(0, "Dab", false);
  state.AddAnimation(0, "WalkLoop", true, 0.25f);
  EXPECT_EQ(r.Run(2, 0.25f), (Lines{"0.25 Dab begin", "0.50 WalkLoop step:left"}));
}

// With nothing playing, the delay counts from the call. The entry starts in the frame that reaches
// 0.5 with a track time of 0, so its event keyed at 0 comes one step later.
TEST(SkeletonAnimation, DelayOnAnEmptyTrackWaits) {
  auto data = SkeletonTest::LoadFigure();
  AnimationState state(data);
  Recorder r(state);
  r.Watch(state.AddAnimation(0, "Dab", false, 0.5f));
  EXPECT_EQ(r.Run(1, 0.25f), Lines{});
  EXPECT_EQ(r.Run(1, 0.25f), (Lines{"0.50 Dab start"}));
  EXPECT_EQ(r.Run(1, 0.25f), (Lines{"0.75 Dab begin"}));
}

TEST(SkeletonAnimation, TimeScaleZeroPausesAndOneResumes) {
  auto data = SkeletonTest::LoadFigure();
  AnimationState state(data);
  Recorder r(state);
  state.SetAnimation(0, "WalkLoop", true);
  r.Run(1, 0.25f);
  state.TimeScale = 0;
  EXPECT_EQ(r.Run(10, 0.25f), Lines{});
  EXPECT_FLOAT_EQ(state.GetCurrent(0)->TrackTime, 0.25f);
  state.TimeScale = 1;
  // The recorder's clock went on during the pause: 0.25 + 10 * 0.25 + 2 * 0.25 = 3.25. The track
  // itself only went from 0.25 to 0.75, passing the key at 0.5.
  EXPECT_EQ(r.Run(2, 0.25f), (Lines{"3.25 WalkLoop step:right"}));
  state.TimeScale = 2;
  r.Run(1, 0.25f);
  // 0.75 + 0.25 * 2 = 1.25. TrackTime keeps growing across loops and does not wrap at the 1 s
  // length.
  EXPECT_FLOAT_EQ(state.GetCurrent(0)->TrackTime, 1.25f);
}

// Clearing removes the queued entry as well as the current one. The four later steps would take
// the track past 1.0, where Dab was due, yet nothing is reported.
TEST(SkeletonAnimation, ClearTracksEndsEntriesAndKeepsThePose) {
  auto data = SkeletonTest::LoadFigure();
  AnimationState state(data);
  Skeleton skeleton(data);
  Recorder r(state);
  r.Watch(state.SetAnimation(0, "WalkLoop", true));
  state.AddAnimation(0, "Dab", false, 0);
  r.Run(2, 0.25f);
  state.Apply(skeleton);
  const float rotation = skeleton.Bones()[2].Rotation;
  EXPECT_FLOAT_EQ(rotation, 45.f);
  state.ClearTracks();
  EXPECT_EQ(state.GetCurrent(0), nullptr);
  // Applying a state without entries leaves the bones as they were, so the swing stays at 45
  // degrees, half of its 90. Going back to the setup pose takes the explicit call below.
  state.Apply(skeleton);
  EXPECT_FLOAT_EQ(skeleton.Bones()[2].Rotation, rotation);
  EXPECT_EQ(r.Run(4, 0.25f), Lines{});
  skeleton.SetToSetupPose();
  EXPECT_FLOAT_EQ(skeleton.Bones()[2].Rotation, 0.f);
}

TEST(SkeletonAnimation, PoseFollowsTimelinesAndSetupPoseRestores) {
  auto data = SkeletonTest::LoadFigure();
  AnimationState state(data);
  Skeleton skeleton(data);
  state.SetAnimation(0, "Dab", false);
  state.Apply(skeleton);  // applied before any time passes: the first frame shows at once
  EXPECT_FLOAT_EQ(skeleton.Bones()[1].X, 0.f);
  state.Update(0.3f);
  state.Apply(skeleton);
  // 0.3 s of 0.5 s is 60 percent of the way: X goes from 0 to 10 and reads 6, and red goes from 1
  // to 0 and reads 0.4.
  EXPECT_NEAR(skeleton.Bones()[1].X, 6.f, 1e-4);
  EXPECT_NEAR(skeleton.Slots()[1].Colour.r, 0.4f, 1e-4);
  EXPECT_EQ(skeleton.Slots()[1].Attachment, nullptr);  // hidden from 0.25 s
  state.Update(5);
  state.Apply(skeleton);
  EXPECT_FLOAT_EQ(skeleton.Bones()[1].X, 10.f);  // holds the last frame
  // Timelines write local bone values. The world transforms are computed from them here, so this
  // has to come after Apply and before World is read.
  skeleton.UpdateWorldTransform();
  EXPECT_FLOAT_EQ(skeleton.Bones()[2].World.tx, 15.f);  // arm at body (10, 10) + (5, 0)
  skeleton.SetToSetupPose();
  EXPECT_FLOAT_EQ(skeleton.Bones()[1].X, 0.f);
  ASSERT_NE(skeleton.Slots()[1].Attachment, nullptr);
  EXPECT_EQ(skeleton.Slots()[1].Attachment->SpriteName, "arm");
  // Setup also restores the slot's own colour, #FF8080, whose green is 0x80 = 128, and not the
  // white that the Dab timeline starts from.
  EXPECT_FLOAT_EQ(skeleton.Slots()[1].Colour.g, 128.f / 255.f);
}

TEST(SkeletonAnimation, WorldTransformComposesParentsAndTheFigureScale) {
  auto data = SkeletonTest::LoadFigure();
  AnimationState state(data);
  Skeleton skeleton(data);
  state.SetAnimation(0, "Pose", false);
  state.Apply(skeleton);
  // The Pose animation keys just the arm's scale, so the body's rotation can be set by hand after
  // Apply. It must be set before the world transforms are computed.
  skeleton.Bones()[1].Rotation = 90;
  skeleton.ScaleX = -1;
  skeleton.UpdateWorldTransform();
  const Engine::Vector2 tip = skeleton.Bones()[2].World.Apply({1, 0});
  // arm origin (5, 0) in body space -> (0, 5) rotated, + (0, 10), mirrored in x; scale 2 along the arm.
  EXPECT_NEAR(tip.x, 0.f, 1e-4);
  // The point (1, 0) is scaled to (2, 0), moved to (7, 0) by the arm's offset, turned to (0, 7) by
  // the body and raised to (0, 17). The mirroring leaves its x of 0 alone.
  EXPECT_NEAR(tip.y, 17.f, 1e-4);
}

// Rejected calls return null and must leave the playing entry alone. Track 99 is refused even
// though the animation exists. Two calls ask for the same unknown name, and the log gets one line
// for it.
TEST(SkeletonAnimation, UnknownNamesAreLoggedOnceAndChangeNothing) {
  auto data = SkeletonTest::LoadFigure();
  AnimationState state(data);
  TestSupport::LogCapture log;
  TrackEntry* walk = state.SetAnimation(0, "WalkLoop", true);
  EXPECT_EQ(state.SetAnimation(0, "Moonwalk", true), nullptr);
  EXPECT_EQ(state.AddAnimation(0, "Moonwalk", true, 0), nullptr);
  EXPECT_EQ(state.SetAnimation(99, "WalkLoop", true), nullptr);
  EXPECT_EQ(state.GetCurrent(0), walk);
  EXPECT_EQ(log.Count("Moonwalk"), 1u);
}

// The entry's own Complete runs before the state-wide one. It replaces the entry in the middle of
// an Update, so the list has no "Dab complete" line, and the new entry's start is reported in that
// same step.
TEST(SkeletonAnimation, CallbacksMayReplaceTheirOwnEntry) {
  auto data = SkeletonTest::LoadFigure();
  AnimationState state(data);
  Recorder r(state);
  TrackEntry* dab = state.SetAnimation(0, "Dab", false);
  dab->Complete = [&](TrackEntry&) { r.Watch(state.SetAnimation(0, "WalkLoop", true)); };
  // The state-wide listener is not told about an entry its own callback already replaced.
  EXPECT_EQ(r.Run(2, 0.25f), (Lines{"0.25 Dab begin", "0.50 Dab done", "0.50 WalkLoop start"}));
  ASSERT_NE(state.GetCurrent(0), nullptr);
  EXPECT_EQ(state.GetCurrent(0)->Name(), "WalkLoop");
  EXPECT_EQ(r.Run(1, 0.25f), (Lines{"0.75 WalkLoop step:left"}));
  // Ended entries are reused, so a long run stays on a small pool.
  for (int i = 0; i < 100; ++i) {
    state.SetAnimation(0, "Dab", false);
    state.AddAnimation(0, "WalkLoop", true, 0);
    // 0.6 s takes Dab past its 0.5 s end, so WalkLoop takes over in every round and is replaced in
    // the next. The loop asks for 200 entries in total, while the pool may hold at most 4.
    state.Update(0.6f);
  }
  EXPECT_LE(state.PooledEntries(), 4u);
}

// ComposeInto adds a named skin's attachments to a skin the caller owns, so several parts make one
// look. After SetSkin the slots are reset to their setup pose, which looks their attachments up
// again in the new skin.
TEST(SkeletonSkins, ComposedSkinReplacesTheWholeLook) {
  auto data = SkeletonTest::LoadFigure();
  Skeleton skeleton(data);
  EXPECT_EQ(skeleton.Slots()[2].Attachment, nullptr);  // no hat skin yet
  auto custom = std::make_shared<Skin>("CustomSkin");
  EXPECT_TRUE(data->ComposeInto(*custom, "hat:red"));
  EXPECT_TRUE(data->ComposeInto(*custom, "arm:long"));
  skeleton.SetSkin(custom);
  skeleton.SetSlotsToSetupPose();
  EXPECT_EQ(skeleton.Slots()[2].Attachment->SpriteName, "hat_red");
  EXPECT_EQ(skeleton.Slots()[1].Attachment->SpriteName, "arm_long");

  // A new composition with only the blue hat: the long arm goes too.
  auto next = std::make_shared<Skin>("CustomSkin");
  data->ComposeInto(*next, "hat:blue");
  skeleton.SetSkin(next);
  skeleton.SetSlotsToSetupPose();
  EXPECT_EQ(skeleton.Slots()[2].Attachment->SpriteName, "hat_blue");
  // The new skin has no entry for the arm, so the lookup falls back to the default skin. Nothing
  // carries over from the earlier composition, even though both skins have the same name.
  EXPECT_EQ(skeleton.Slots()[1].Attachment->SpriteName, "arm");
}

// A failed composition returns false, adds no entries to the target and names the missing skin in
// the log.
TEST(SkeletonSkins, MissingSkinComposesNothingAndLogs) {
  auto data = SkeletonTest::LoadFigure();
  TestSupport::LogCapture log;
  Skin custom("CustomSkin");
  EXPECT_FALSE(data->ComposeInto(custom, "hat:green"));
  EXPECT_TRUE(custom.Entries().empty());
  EXPECT_TRUE(log.Contains("hat:green"));
}

}  // namespace
