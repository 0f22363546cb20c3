// The sample skeletons of the built "common" package, rendered headless to
// skeleton-gallery.png in the build folder: each one loads, and the page
// shows them (figures drawn over the background, the crate burst bright).
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/content/content_package.h"
#include "engine/render/renderer.h"
#include "engine/render/skeleton_gallery.h"
#include "engine/render/software_renderer.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton_library.h"
#include "tests/ui/ui_test_support.h"

namespace {
using namespace Engine;

class SkeletonGalleryTest : public UiTest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    const char* dir = std::getenv("VIDHOUSE_BUILD_DIR");
    build = dir ? dir : VIDHOUSE_TEST_BUILD_DIR;
    std::string error;
    auto package = Content::ContentPackage::FromFile(build / "content-out" / "1.0.0" / "Linux" / "common", error);
    ASSERT_TRUE(package) << error;
    Content::LoadedPackages::Add(package);
    renderer = std::make_shared<SoftwareRenderer>();
    UiRendering::Install(renderer, /*withFonts=*/false);
  }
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
    ASSERT_TRUE(data) << n.Data;
    for (const char* a : n.Animations) EXPECT_TRUE(data->FindAnimation(a)) << n.Data << " " << a;
    for (const char* e : n.Events) EXPECT_GE(data->FindEvent(e), 0) << n.Data << " " << e;
    for (const char* s : n.Skins) EXPECT_TRUE(data->FindSkin(s)) << n.Data << " " << s;
    for (const auto& attachment : data->Attachments) EXPECT_TRUE(attachment->Region) << n.Data << " " << attachment->SpriteName;
  }
}

TEST_F(SkeletonGalleryTest, CrateOpeningFiresTheExplosionMidwayThenCompletes) {
  auto data = Skeletal::SkeletonLibrary::Find("crate");
  ASSERT_TRUE(data);
  Skeletal::AnimationState state(data);
  std::vector<std::string> order;
  state.Event = [&](Skeletal::TrackEntry& e, const Skeletal::EventKey&, std::string_view name) {
    order.push_back(std::string(name) + "@" + std::to_string(static_cast<int>(e.TrackTime * 10 + 0.5f)));
  };
  state.Complete = [&](Skeletal::TrackEntry& e) { order.push_back(e.Name() + " complete"); };
  state.SetAnimation(0, "Spawn", false);
  state.AddAnimation(0, "Open", false, 0);
  for (int i = 0; i < 20; ++i) state.Update(0.1f);
  // "land" is keyed at 0.3 s: it fires in the frame that moves past 0.3 (the frame ending on it does not).
  EXPECT_EQ(order, (std::vector<std::string>{"land@4", "Spawn complete", "shake@2", "explosion@7", "Open complete"}));
}

TEST_F(SkeletonGalleryTest, RendersThePage) {
  SceneObject* page = SkeletonGallery::Build();
  ASSERT_NE(page, nullptr);
  Frames(1);
  const std::filesystem::path out = build / "skeleton-gallery.png";
  ASSERT_TRUE(renderer->SavePng(out.string()));
  // The first cell's vidling stands where the page puts it: something darker than the background.
  bool figure = false;
  for (int y = 1700; y < 1900 && !figure; y += 2)
    for (int x = 40; x < 140 && !figure; x += 2) figure = renderer->PixelAt(x, y).r < 0.8f;
  EXPECT_TRUE(figure);
}

}  // namespace
