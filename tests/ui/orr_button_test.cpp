// The standard button's press feel, pulse, sheen, sound and WaitForPress.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "toolkit/ui/disabler.h"
#include "toolkit/ui/orr_button.h"
#include "tests/ui/ui_test_support.h"

namespace {

using namespace Engine;
using Scripts::Orrindale::Disabler;
using Scripts::Orrindale::IButtonSound;
using Scripts::Orrindale::ISheenService;
using Scripts::Orrindale::OrrButton;
using Scripts::Orrindale::UiServices;

class RecordingSound : public IButtonSound {
 public:
  void PlayOneShot(std::string_view name) override { Played.emplace_back(name); }
  std::vector<std::string> Played;
};

class FakeSheens : public ISheenService {
 public:
  bool Exists() override { return true; }
  SheenId AddSheen(Image*, const Config* config) override {
    // -1 marks a call without a config, which differs from both the starting 0 and a real width.
    LastConfig = config ? config->PixelWidth : -1;
    ++Live;
    // Ids start at 1, because the button holds 0 when it has no sheen.
    return ++next;
  }
  void RemoveSheen(SheenId) override { --Live; }
  int Live = 0;
  float LastConfig = 0;

 private:
  SheenId next = 0;
};

class OrrButtonTest : public UiTest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    sound = std::make_shared<RecordingSound>();
    IButtonSound::Install(sound);
    SceneObject* canvas = MakeCanvas();
    object = SceneObject::Create("Play", canvas);
    object->Rect.SizeDelta = {200, 100};
    image = object->AddComponent<Image>();
    image->Colour = {0.8f, 0.5f, 0.2f, 0.9f};
    button = object->AddComponent<OrrButton>();
    // Without a selection transition, the colour changes seen by the tests come from the button's
    // own press effect.
    button->Transition = SelectionTransition::None;
  }
  void TearDown() override {
    IButtonSound::Install(nullptr);
    ISheenService::Install(nullptr);
    UiFixture::TearDown();
  }
  std::shared_ptr<RecordingSound> sound;
  SceneObject* object = nullptr;
  Image* image = nullptr;
  OrrButton* button = nullptr;
};

TEST_F(OrrButtonTest, PressShrinksAndDarkensAndReleaseRestores) {
  PointerEventData e;
  button->OnPointerDown(e);
  EXPECT_TRUE(button->IsDown);
  EXPECT_FLOAT_EQ(object->Rect.LocalScale.x, 0.98f);
  EXPECT_NEAR(image->Colour.r, 0.5f, 1e-5f);
  // Each colour channel drops by 0.3 and alpha stays: 0.8 becomes 0.5 and 0.2 becomes -0.1. If
  // this were clamped to 0, adding 0.3 back would end at 0.3 instead of 0.2.
  EXPECT_NEAR(image->Colour.b, -0.1f, 1e-5f);  // below the darkening: negative, kept exactly
  EXPECT_FLOAT_EQ(image->Colour.a, 0.9f);
  button->OnPointerDown(e);  // a second press changes nothing
  // Darkening twice would give 0.2 here.
  EXPECT_NEAR(image->Colour.r, 0.5f, 1e-5f);
  button->OnPointerUp(e);
  EXPECT_FALSE(button->IsDown);
  EXPECT_FLOAT_EQ(object->Rect.LocalScale.x, 1);
  EXPECT_EQ(image->Colour, (Color{0.8f, 0.5f, 0.2f, 0.9f}));
}

TEST_F(OrrButtonTest, NoShrinkStillDarkensAndPausesThePulse) {
  // With no shrink the press itself leaves the scale alone, so any change of scale while the
  // button is held could only come from the pulse.
  button->ShrinkAmount = 0;
  button->PulseWhenActive = true;
  Frames(3);
  ASSERT_TRUE(button->PulseTween.IsActive());
  const Vector3 before = object->Rect.LocalScale;
  EXPECT_GT(before.x, 1);
  PointerEventData e;
  button->OnPointerDown(e);
  Frames(3);
  EXPECT_EQ(object->Rect.LocalScale, before);  // paused, not shrunk
  EXPECT_LT(image->Colour.r, 0.8f);
  button->OnPointerUp(e);
  Frames(2);
  EXPECT_NE(object->Rect.LocalScale, before);  // the pulse goes on
}

TEST_F(OrrButtonTest, PulseStopsWhenNotInteractableAndRestartsLater) {
  button->PulseWhenActive = true;
  button->SheenWhenActive = true;  // the pulse wins
  auto sheens = std::make_shared<FakeSheens>();
  ISheenService::Install(sheens);
  Frames(4);
  EXPECT_TRUE(button->PulseTween.IsActive());
  EXPECT_EQ(sheens->Live, 0);
  button->Interactable = false;
  Frames(1);
  EXPECT_FALSE(button->PulseTween.IsActive());
  // Stopping must also put the scale back, or the button would stay at whatever size the pulse had
  // reached.
  EXPECT_EQ(object->Rect.LocalScale, button->OriginalScale);
  button->Interactable = true;
  Frames(1);
  EXPECT_TRUE(button->PulseTween.IsActive());
}

TEST_F(OrrButtonTest, SheenAttachesOnlyWhileInteractable) {
  auto sheens = std::make_shared<FakeSheens>();
  ISheenService::Install(sheens);
  button->SheenWhenActive = true;
  button->SheenOverrideDefaultConfig = true;
  button->SheenConfig.PixelWidth = 50;
  Frames(2);
  EXPECT_EQ(sheens->Live, 1);
  // The width of 50 shows that the button passed its own config to the service.
  EXPECT_FLOAT_EQ(sheens->LastConfig, 50);
  button->Interactable = false;
  Frames(1);
  EXPECT_EQ(sheens->Live, 0);
  EXPECT_EQ(button->Sheen, 0u);
}

TEST_F(OrrButtonTest, ClickPlaysTheSoundOnlyWhenInteractableButAlwaysStampsTheTime) {
  int clicks = 0;
  button->OnClick.AddListener([&] { ++clicks; });
  // Lets the clock move off its start, since the stamp is later expected to be above 0.
  Frames(5);
  Tap({540, 960});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(sound->Played, std::vector<std::string>{"button_click"});
  const float stamped = button->TimeLastPressed;
  EXPECT_GT(stamped, 0);
  button->Interactable = false;
  // The clock has to advance again for the second stamp to be strictly later than the first.
  Frames(2);
  PointerEventData e;
  // Calls the handler directly, so the button itself must hold back the click and the sound while
  // still stamping the time.
  button->OnPointerClick(e);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(sound->Played.size(), 1u);
  EXPECT_GT(button->TimeLastPressed, stamped);
}

class PressWaiter : public Component {
 public:
  // The flag is set only once the wait is over. It points at a local of the test, which must
  // outlive the routine.
  Routine Wait(Handle<OrrButton> b, bool* done) {
    co_await OrrButton::WaitForPress(b);
    *done = true;
  }
};

TEST_F(OrrButtonTest, WaitForPressEndsAtTheNextClickOrWhenTheButtonGoes) {
  // The waiter sits on an object of its own, so destroying the button's object later does not take
  // the routine with it.
  auto* waiter = SceneObject::Create("Waiter")->AddComponent<PressWaiter>();
  bool done = false;
  Frames(1);
  waiter->StartRoutine(waiter->Wait(button, &done));
  Frames(3);
  EXPECT_FALSE(done);
  Tap({540, 960});
  // Gives the routine a frame to resume after the click.
  Frames(1);
  EXPECT_TRUE(done);

  TestSupport::LogCapture log;
  bool doneGone = false;
  waiter->StartRoutine(waiter->Wait(button, &doneGone));
  // The wait must end, with a logged message, rather than hang on a button that no longer exists.
  Scene::Destroy(object);
  Frames(3);
  EXPECT_TRUE(doneGone);
  EXPECT_TRUE(log.Contains("WaitForPress() called on null button."));
}

TEST_F(OrrButtonTest, DisablerGreysImagesAndDisablesTheButton) {
  auto* disabler = object->AddComponent<Disabler>();
  disabler->Button = button;
  disabler->Images.push_back(image);
  disabler->Disable();
  EXPECT_FALSE(button->Interactable);
  EXPECT_EQ(image->GetMaterial(), UiServices::GreyScaleMaterial());
  EXPECT_EQ(image->GetMaterial()->Effect(), MaterialEffect::GreyScale);
}

}  // namespace
