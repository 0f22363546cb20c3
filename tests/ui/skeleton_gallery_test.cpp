// The sample skeletons of the built "common" package, rendered headless to
// skeleton-gallery.png in the build folder: each one loads, and the page
// shows them (figures drawn over the background, the crate burst bright).
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/content/content_package.h"
#include "engine/render/renderer.h"
#include "engine/render/skeleton_gallery.h"
#include "engine/render/software_renderer.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton_library.h"
#include "tests/ui/ui_test_support.h"

namespace {
using namespace Engine;

// Runs against the real package from the build folder, so the content has to be built before these
// tests can pass. The renderer draws in software, without fonts, and its pixels can be read back.
class SkeletonGalleryTest : public UiTest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    const char* dir = std::getenv("VIDHOUSE_BUILD_DIR");
    // The environment variable, read at run time, wins over the folder compiled in. A variable
    // that is set but empty still counts and makes the path relative to the working directory.
    build = dir ? dir : VIDHOUSE_TEST_BUILD_DIR;
    std::string error;
    auto package = Content::ContentPackage::FromFile(build / "content-out" / "1.0.0" / "Linux" / "common", error);
    // A fatal failure in SetUp makes the test framework skip the test body but still run TearDown,
    // so a missing package gives one clear message and the cleanup must cope with a half-finished
    // setup.
    ASSERT_TRUE(package) << error;
    Content::LoadedPackages::Add(package);
    renderer = std::make_shared<SoftwareRenderer>();
    UiRendering::Install(renderer, /*withFonts=*/false);
  }
  // Undoes the setup in reverse: first the skeletons that were found through the package, then the
  // packages, then the base fixture.
  void TearDown() override {
    Skeletal::SkeletonLibrary::Clear();
    Content::LoadedPackages::UnloadAll();
    UiFixture::TearDown();
  }
  std::filesystem::path build;
  std::shared_ptr<SoftwareRenderer> renderer;
};

TEST_F(SkeletonGalleryTest, EverySampleSkeletonLoadsWithTheNamesTheScreensUse) {
  struct Need {
    const char* Data;
    std::vector<const char*> Animations, Events, Skins;
  };
  // The lists name what must exist, so extra animations, events or skins in the data do not fail
  // the test. An empty list checks nothing.
  const Need needs[] = {
      {"vidling", {"WalkLoop", "IdleLoop", "Dab", "Wave", "Upgrade", "LevelUpStart", "LevelUpLoop"}, {}, {"vid_ava", "fvid_4"}},
      {"avatar", {"WalkLoop", "IdleLoop", "Wave", "LevelUpStart", "LevelUpLoop"}, {}, {"hair:hair_long", "top:top_jacket", "shoes:shoes_boots"}},
      {"statup", {"animation"}, {"StatUpAppear", "TextFade", "TextDisappear"}, {}},
      {"crate", {"Spawn", "IdleLoop", "Open"}, {"explosion"}, {"common", "rare", "epic", "legendary", "free"}},
      {"upgrade_game_front", {"animation"},
       {"ComputerFade_START", "LevelNumberFade_START", "BannerTextFade_START", "LevelNumberIncrease", "TapToContinue",
        "ConstructionAnimation_START", "LevelNumberFade_END", "BannerTextFade_END"}, {}},
      {"upgrade_game_back", {"animation"}, {}, {}},
      {"vidling_upgrade", {"animation"}, {"TapToContinue", "LevelNumberFade_START", "LevelNumberIncrease", "BannerTextFade_START"}, {}},
      {"unlock_animation", {"animation"}, {"BannerTextFade_START", "DetailTextFade_START", "UnlockableFade_START", "TapToContinue"}, {}},
      {"level_up_screen", {"Part1", "Part2"}, {"SubNumberAppear", "EnterVidling", "SubCounterChange", "GoWhite"}, {}},
  };
  for (const Need& n : needs) {
    auto data = Skeletal::SkeletonLibrary::Find(n.Data);
    // A missing skeleton ends the test, because the checks below go through the pointer. Missing
    // names inside a skeleton are reported one by one, so a single run shows them all.
    ASSERT_TRUE(data) << n.Data;
    for (const char* a : n.Animations) EXPECT_TRUE(data->FindAnimation(a)) << n.Data << " " << a;
    // FindEvent returns an index, where 0 is a valid event and a negative number means not found.
    // The animation and skin lookups are tested as plain true or false.
    for (const char* e : n.Events) EXPECT_GE(data->FindEvent(e), 0) << n.Data << " " << e;
    for (const char* s : n.Skins) EXPECT_TRUE(data->FindSkin(s)) << n.Data << " " << s;
    // An attachment whose sprite could not be resolved has no region, so this catches artwork
    // absent from the package.
    for (const auto& attachment : data->Attachments) EXPECT_TRUE(attachment->Region) << n.Data << " " << attachment->SpriteName;
  }
}

TEST_F(SkeletonGalleryTest, CrateOpeningFiresTheExplosionMidwayThenCompletes) {
  auto data = Skeletal::SkeletonLibrary::Find("crate");
  ASSERT_TRUE(data);
  Skeletal::AnimationState state(data);
  std::vector<std::string> order;
  state.Event = [&](Skeletal::TrackEntry& e, const Skeletal::EventKey&, std::string_view name) {
    // Rounds the track time to whole tenths. The sum of four steps of 0.1f may fall just beside
    // 0.4, and adding 0.5 before the cast gives 4 either way.
    order.push_back(std::string(name) + "@" + std::to_string(static_cast<int>(e.TrackTime * 10 + 0.5f)));
  };
  state.Complete = [&](Skeletal::TrackEntry& e) { order.push_back(e.Name() + " complete"); };
  state.SetAnimation(0, "Spawn", false);
  state.AddAnimation(0, "Open", false, 0);
  // Twenty steps make 2 s, enough for both entries to finish. Open is queued with delay 0 and
  // counts its own time from zero, which is why shake reads 2 although Spawn came before it.
  for (int i = 0; i < 20; ++i) state.Update(0.1f);
  // "land" is keyed at 0.3 s: it fires in the frame that moves past 0.3 (the frame ending on it does not).
  EXPECT_EQ(order, (std::vector<std::string>{"land@4", "Spawn complete", "shake@2", "explosion@7", "Open complete"}));
}

// Every sample animation played once at 30 frames a second: each keyed event
// fires once, in key order, in the frame that passes its time, and completion
// comes after the last of them.
TEST_F(SkeletonGalleryTest, SampleAnimationsFireTheirEventsInOrderThenComplete) {
  const float frame = 1.f / 30;
  for (const char* name : {"vidling", "avatar", "statup", "crate", "upgrade_game_front", "upgrade_game_back", "vidling_upgrade",
                           "unlock_animation", "level_up_screen"}) {
    auto data = Skeletal::SkeletonLibrary::Find(name);
    ASSERT_TRUE(data) << name;
    for (const auto& anim : data->Animations) {
      Skeletal::AnimationState state(data);
      std::vector<std::pair<std::string, float>> fired;
      bool completed = false;
      state.Event = [&](Skeletal::TrackEntry& e, const Skeletal::EventKey&, std::string_view event) {
        EXPECT_FALSE(completed) << name << "/" << anim.Name << ": " << event << " after completion";
        fired.emplace_back(std::string(event), e.TrackTime);
      };
      state.Complete = [&](Skeletal::TrackEntry&) { completed = true; };
      state.SetAnimation(0, anim.Name, false);
      // Runs two frames beyond the duration, so rounding in the summed frame times can't leave the
      // animation just short of its end.
      for (float t = 0; t < anim.Duration + 2 * frame; t += frame) state.Update(frame);
      EXPECT_TRUE(completed) << name << "/" << anim.Name;
      // Stops here on a different count, because the loop below uses the same index for both
      // lists.
      ASSERT_EQ(fired.size(), anim.Events.size()) << name << "/" << anim.Name;
      for (size_t i = 0; i < fired.size(); ++i) {
        const auto& key = anim.Events[i];
        EXPECT_EQ(fired[i].first, data->Events[static_cast<size_t>(key.Event)].Name) << name << "/" << anim.Name << " #" << i;
        EXPECT_GE(fired[i].second, key.Time - 1e-4f) << name << "/" << anim.Name << " " << fired[i].first;
        // Together with the line above this allows a window of one frame after the key. An event
        // keyed at 0.3 s must be seen between 0.3 and about 0.333 s, with 1e-4 to spare for float
        // rounding.
        EXPECT_LE(fired[i].second, key.Time + frame + 1e-4f) << name << "/" << anim.Name << " " << fired[i].first;
      }
    }
  }
}

// The rank-up cut-scene's table: the tap prompt stops it after the level rose
// and before anything fades out.
TEST_F(SkeletonGalleryTest, UpgradeCutSceneEventTable) {
  auto data = Skeletal::SkeletonLibrary::Find("upgrade_game_front");
  ASSERT_TRUE(data);
  std::vector<std::string> table;
  for (const auto& key : data->FindAnimation("animation")->Events)
    table.push_back(fmt::format("{:.1f} {}", key.Time, data->Events[static_cast<size_t>(key.Event)].Name));
  // Three names occur twice, for example LevelNumberFade_START at 0.4 and at 2.8, so code that
  // reacts to a name alone hears it both times. TapToContinue at 2.4 lies between the level
  // increase at 1.8 and the second group, which begins at 2.8.
  EXPECT_EQ(table, (std::vector<std::string>{
                       "0.1 ConstructionAnimation_START", "0.4 LevelNumberFade_START", "1.0 ComputerFade_START",
                       "1.4 BannerTextFade_START", "1.8 LevelNumberIncrease", "2.4 TapToContinue",
                       "2.8 LevelNumberFade_START", "2.9 BannerTextFade_START", "3.0 ComputerFade_START",
                       "3.2 LevelNumberFade_END", "3.3 BannerTextFade_END"}));
  // Leaves 0.3 s after the last event at 3.3, so the animation completes later than its final fade
  // event.
  EXPECT_FLOAT_EQ(data->FindAnimation("animation")->Duration, 3.6f);
}

// The page has to be drawn for one frame before the picture is saved or pixels are read. The image
// stays in the build folder after the test, where it can be looked at.
TEST_F(SkeletonGalleryTest, RendersThePage) {
  SceneObject* page = SkeletonGallery::Build();
  ASSERT_NE(page, nullptr);
  Frames(1);
  const std::filesystem::path out = build / "skeleton-gallery.png";
  ASSERT_TRUE(renderer->SavePng(out.string()));
  // The first cell's vidling stands where the page puts it: something darker than the background.
  bool figure = false;
  // Looks at every second pixel of a 100 by 200 area and stops at the first with red below 0.8.
  // The bounds follow the page's layout, so moving the first cell means moving them too.
  for (int y = 1700; y < 1900 && !figure; y += 2)
    for (int x = 40; x < 140 && !figure; x += 2) figure = renderer->PixelAt(x, y).r < 0.8f;
  EXPECT_TRUE(figure);
}

}  // namespace
