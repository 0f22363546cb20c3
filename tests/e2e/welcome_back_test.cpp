// The welcome-back window in the booted game: the avatar wears the saved
// outfit, and each choice sends the views' icons to the heads-up counter,
// which chimes once per icon as it lands.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/ads/orr_ads.h"
#include "backend/save_game.h"
#include "core/economy.h"
#include "core/game_definitions.h"
#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "presentation/effects/sprite_sprayer.h"
#include "presentation/sound_manager.h"
#include "screens/idle_earnings_window.h"
#include "tests/e2e/game_harness.h"
#include "tests/e2e/picture_checks.h"
#include "toolkit/orr_time.h"
#include "toolkit/ui/ui_services.h"

namespace {

using Scripts::UI::IdleEarningsWindow;

// Plays through the sound manager and remembers what was asked for.
class RecordingSound : public Scripts::Orrindale::IButtonSound {
 public:
  // The name is recorded before the sound manager is looked up, so a request counts even when
  // there is no manager to play it.
  void PlayOneShot(std::string_view name) override {
    Played.emplace_back(name);
    if (auto* sounds = Scripts::SoundManager::Instance()) sounds->PlayOneShot(name);
  }
  size_t Count(const std::string& name) const {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise; names must match exactly.
    for (const auto& p : Played) n += p == name;
    return n;
  }
  std::vector<std::string> Played;
};

// Boots a game for each test and puts a recorder in place of the button sound, so a test can drive
// the window directly and then count the chimes it caused. A failed assertion in SetUp makes gtest
// skip the test body, which is why the tests use window without checking it for null.
class WelcomeBackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<E2E::GameSession>(data.Path());
    ASSERT_TRUE(session->ReachMainWorld());
    session->Frames(150);
    Scripts::SaveGame::GlobalData->TutorialFinishedAllRequired = true;
    window = IdleEarningsWindow::Instance.Get();
    ASSERT_NE(window, nullptr);
    auto* definitions = Scripts::UI::GameDefinitions::Instance();
    auto view = definitions->GetCurrencyDefinition(Scripts::Economy::ActiveWorldCurrency());
    ASSERT_TRUE(view);
    // The chime's name comes from the active world's currency definition, so the counts follow the
    // game's data and not a fixed name.
    lerpSound = view->LerpSound;
    ASSERT_FALSE(lerpSound.empty());
    // The fixture keeps its own pointer to the installed recorder, so tests can read its counts.
    // It is new for each test, so they start at zero.
    sound = std::make_shared<RecordingSound>();
    Scripts::Orrindale::IButtonSound::Install(sound);
  }
  void TearDown() override {
    // Back to plain playback through the sound manager.
    Scripts::Orrindale::IButtonSound::Install(std::make_shared<RecordingSound>());
    session.reset();
  }
  void Save(const char* name) {
    EXPECT_TRUE(E2E::SavePicture((std::filesystem::path(VIDHOUSE_TEST_BUILD_DIR) / name)));
  }
  void Open() {
    // The last argument lies 7200 before the present time, which matches the 7200 passed as the
    // second, so the two agree on how long the player was away.
    window->ShowUI(12345, 7200, Scripts::Orrindale::OrrTime::GetTime() - 7200);
    session->Frames(30);
    ASSERT_TRUE(window->IsOpen);
  }

  // Declared before the session, so the directory is destroyed after the game that was started on
  // it.
  TestSupport::TempDir data;
  std::unique_ptr<E2E::GameSession> session;
  // Borrowed from the window's Instance, not owned; it is set in SetUp and must not be used once
  // the session is reset.
  IdleEarningsWindow* window = nullptr;
  std::shared_ptr<RecordingSound> sound;
  std::string lerpSound;
};

TEST_F(WelcomeBackTest, TheAvatarWearsTheSavedOutfit) {
  // A first visit's empty outfit is filled with the first pieces that fit.
  Scripts::SaveGame::GlobalData->CharacterEquipment.clear();
  Open();
  ASSERT_TRUE(window->Character) << "the window has an avatar";
  Engine::Skeletal::Skeleton* skeleton = window->Character->GetSkeleton();
  ASSERT_NE(skeleton, nullptr);
  ASSERT_NE(skeleton->GetSkin(), nullptr);
  EXPECT_EQ(skeleton->GetSkin()->Name(), "CustomSkin") << "dressed, not the default look";
  EXPECT_GT(skeleton->GetSkin()->Entries().size(), 0u);
  // The outfit was cleared before opening, so entries here show that the window wrote the chosen
  // pieces back to the save. The colouring below needs them.
  EXPECT_FALSE(Scripts::SaveGame::GlobalData->CharacterEquipment.empty());
  const auto& material = window->Character->GetMaterial();
  ASSERT_TRUE(material);
  EXPECT_EQ(material->Effect(), Engine::MaterialEffect::TintRegions) << "its own material, not a shared one";

  // The saved colours paint the next showing.
  window->ContinueChoice();
  session->Frames(40);
  const std::pair<Scripts::GearSlot, const char*> colours[] = {{Scripts::GearSlot::Hair, "#5A3214"},
                                                               {Scripts::GearSlot::Face, "#F2C9A8"},
                                                               {Scripts::GearSlot::Top, "#E0475A"},
                                                               {Scripts::GearSlot::Legs, "#33507F"},
                                                               {Scripts::GearSlot::Shoes, "#F5F5F5"}};
  // Colours are set on the saved entries, matched by slot; an entry whose slot is not in the table
  // keeps its colour. The window is opened again afterwards to pick them up.
  for (auto& entry : Scripts::SaveGame::GlobalData->CharacterEquipment)
    for (const auto& [slot, colour] : colours)
      if (entry.SlotType == slot) entry.Color = colour;
  Open();
  const Engine::Color hair = window->Character->GetMaterial()->GetColor("_HairColor");
  // Red of #5A3214 is 0x5A, 90 of 255, or about 0.353. One step of a colour byte is about 0.0039,
  // so a tolerance of 0.001 fails on a value that is off by one.
  EXPECT_NEAR(hair.r, 0x5A / 255.f, 1e-3);
  EXPECT_NEAR(hair.g, 0x32 / 255.f, 1e-3);
  EXPECT_NEAR(window->Character->GetMaterial()->GetColor("_TopColor").r, 0xE0 / 255.f, 1e-3);
  EXPECT_TRUE(E2E::Shown(window->Character->GetSceneObject()));
  E2E::SaveDocPicture("welcome-back");
}

TEST_F(WelcomeBackTest, EachChoiceSpraysTheViewsToTheCounterWithOneChimePerIcon) {
  auto* sprayer = Scripts::SpriteSprayer::Instance();
  ASSERT_NE(sprayer, nullptr);
  // Continue: the icons leave from the button.
  Open();
  // Read after the window opens and before the choice, so the later comparison covers just the
  // spray.
  const double views = Scripts::Economy::Instance()->Balance(Scripts::Economy::ActiveWorldCurrency());
  window->ContinueChoice();
  window->ContinueChoice();  // a second tap sprays nothing more
  session->Frames(8);
  // Checked while the icons are still flying: two calls to ContinueChoice must have left a single
  // spray.
  EXPECT_EQ(sprayer->SpraysInFlight(), 1u);
  Save("welcome_back_spray.png");
  ASSERT_TRUE(session->StepUntil([&] { return window->IconsLanded() == IdleEarningsWindow::SprayIcons; }, 300));
  // The wait above ends as soon as the count is reached. These extra frames give any surplus icon
  // time to land, so that the repeated check and the chime count would catch it.
  session->Frames(30);
  EXPECT_EQ(window->IconsLanded(), IdleEarningsWindow::SprayIcons);
  EXPECT_EQ(sound->Count(lerpSound), static_cast<size_t>(IdleEarningsWindow::SprayIcons));
  EXPECT_EQ(Scripts::Economy::Instance()->Balance(Scripts::Economy::ActiveWorldCurrency()), views)
      << "the icons deposit nothing: the time away was paid at the load";

  // The ad: the icons come once the video has rewarded.
  Open();
  // Taken as the baseline for the second spray, so the wait below looks for SprayIcons more than
  // this, whatever the count was on reopening.
  const int landed = window->IconsLanded();
  ASSERT_TRUE(session->StepUntil([] { return Orrindale::OrrAds::Instance()->IsReady(); }, 60));
  window->AdChoice();
  // Waits for the window to close after the ad before waiting for the icons, so each step has its
  // own limit and a failure shows which one stalled.
  ASSERT_TRUE(session->StepUntil([&] { return !window->IsOpen; }, 600));
  ASSERT_TRUE(session->StepUntil([&] { return window->IconsLanded() == landed + IdleEarningsWindow::SprayIcons; }, 300));
  // The recorder was not replaced between the two choices, so its count covers both sprays, hence
  // twice SprayIcons.
  EXPECT_EQ(sound->Count(lerpSound), 2u * IdleEarningsWindow::SprayIcons);
}

}  // namespace
